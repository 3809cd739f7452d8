/*
 * Turns the window's parameter texts into project file values, and shows the stored output
 * resolution as the DPI field does.
 */
#include "project/project_fields.h"

#include <limits>

#include "platform/errors.h"
#include "platform/text_numbers.h"
#include "shared/document.h"

namespace lentora {

void ConvertProjectFields(const ProjectFieldTexts& t, ProjectFileContent& content) {
  ProjectFileContent c = content;
  c.Lpi = FixedFromText(t.Lpi);
  c.FocusRow = StrToInt32(t.FocusRow);
  c.GlobalDepth = FixedFromText(t.Depth);
  // Only the exact text "(Auto)" maps to kAutoOutDpi; any other text must be a number.
  c.OutDpi = t.OutDpi == "(Auto)" ? kAutoOutDpi : FixedFromText(t.OutDpi);
  c.OutWidthCm = StrToFloat(t.OutWidthCm);
  c.OutHeightCm = StrToFloat(t.OutHeightCm);
  c.ColorOption = t.ColorIndex;
  c.VCompress = StrToInt32(t.VCompress);
  c.Offsets.clear();
  for (const std::string& o : t.Offsets) c.Offsets.push_back(StrToInt32(o));
  content = std::move(c);
}

std::string OutDpiText(Fixed outDpi) {
  return outDpi == kAutoOutDpi ? "(Auto)" : FixedToText(outDpi);
}

}  // namespace lentora
