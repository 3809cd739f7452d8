// The project reader with arbitrary text. The first byte chooses the document's layer count
// (0..7), the second its picture width; the rest is the file. Reading must either finish or raise
// a PlatformError, never write outside the document it is given, and what it read must write and
// read back to the same paths and offsets.
#include "fuzz_entries.h"
#include "platform/errors.h"
#include "project/project_file.h"
#include "shared/layer.h"

namespace lentora::fuzz {

namespace {

void Check(bool ok) {
  FuzzCheck(ok, "a project read breaks its shape or its round trip");
}

void CheckShape(const ProjectReadResult& r, int layers) {
  Check(r.Offsets.size() == static_cast<size_t>(layers));
  Check(r.LayerSettings.size() == static_cast<size_t>(layers));
  if (!r.PathsReplaced) return;
  Check(r.PathsByLayer.size() == static_cast<size_t>(layers));
  Check(r.DrawnLayers.size() == static_cast<size_t>(layers));
  for (int a = 0; a < layers; ++a) {
    Check(r.PathsByLayer[a].size() == static_cast<size_t>(kDepthLevels));
    size_t paths = 0;
    for (const LevelPaths& level : r.PathsByLayer[a]) {
      Check(level.size() <= static_cast<size_t>(kMaxLevelPaths));
      for (const DepthPath& p : level)
        Check(p.size() <= static_cast<size_t>(kMaxProjectPathVertices));
      paths += level.size();
    }
    Check((paths > 0) == (r.DrawnLayers[a] != 0));
  }
}

ProjectFileContent ContentOf(const ProjectReadResult& r, int32_t width) {
  ProjectFileContent c;
  c.PsdFileName = "/fuzz/pic.psd";
  c.ImageWidth = width;
  for (const auto& o : r.Offsets) c.Offsets.push_back(o.value_or(0));
  for (const auto& s : r.LayerSettings)
    c.LayerSettings.push_back(s.value_or(ProjectLayerSettings{}));
  return c;
}

}  // namespace

int FuzzProject(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const int32_t kWidths[4] = {800, 1500, 1501, 3000};
  const int layers = data[0] % 8;
  const int32_t width = kWidths[data[1] % 4];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  ProjectReadResult first;
  bool complete = true;
  try {
    ReadProjectText(text, layers, width, first);
  } catch (const PlatformError&) {
    complete = false;
  }
  CheckShape(first, layers);
  if (!complete || !first.PathsReplaced) return 0;

  ProjectReadResult second, third;
  const std::string once = FormatProjectFile(ContentOf(first, width), first.PathsByLayer);
  ReadProjectText(once, layers, width, second);
  const std::string twice = FormatProjectFile(ContentOf(second, width), second.PathsByLayer);
  ReadProjectText(twice, layers, width, third);
  CheckShape(third, layers);
  Check(third.PathsByLayer == second.PathsByLayer);
  Check(third.Offsets == second.Offsets);
  for (size_t i = 0; i < first.Offsets.size(); ++i)
    Check(second.Offsets[i] == first.Offsets[i].value_or(0));
  return 0;
}

}  // namespace lentora::fuzz
