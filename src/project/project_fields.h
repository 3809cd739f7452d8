// The window's parameter texts as the project writer stores them, and back. The writer converts
// every text before it creates the file, so a field that is not a number leaves an existing
// project untouched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_numbers.h"  // StrToInt32
#include "project/project_file.h"
#include "shared/fixed_point.h"

namespace lentora {

struct ProjectFieldTexts {
  std::string Lpi;                   // lpiField
  std::string FocusRow;              // focusLayerField
  std::string Depth;                 // depthField
  std::string OutDpi;                // outputDpiBox: "(Auto)" or a resolution
  std::string OutWidthCm;            // outputWidthField
  std::string OutHeightCm;           // outputHeightField
  int32_t ColorIndex = -1;           // colourModeBox's selected index, -1 for none
  std::string VCompress;             // verticalScaleField
  std::vector<std::string> Offsets;  // the layer table's offset column, layer 0 first
};

// Fills the parameter fields, the output line and the offsets of content, in the order the
// file holds them, without range tests. Raises ConvertError on the first text that is not a
// number of its kind (an integer must fit 32 bits); content is then left as it was.
void ConvertProjectFields(const ProjectFieldTexts& texts, ProjectFileContent& content);

// The output resolution as the DPI field shows it: "(Auto)" for 10000, else the number.
std::string OutDpiText(Fixed outDpi);

}  // namespace lentora
