// The interlacer as Export tiff runs it, over view files made of the input: the first byte
// chooses the colour mode and the vertical compression, the rest is cut at each "VIEW" into the
// seven view files (the last part stands for the views that are missing). The scan of the views
// must refuse every file that is not a whole view of the mode; what it takes is woven into an
// output whose directory says the expected size.
#include <cstring>

#include "fuzz_entries.h"
#include "output/interlacer.h"
#include "output/plain_tiff.h"
#include "platform/errors.h"

namespace lentora::fuzz {
namespace {

constexpr char kMarker[] = "VIEW";
constexpr size_t kMarkerSize = sizeof kMarker - 1;

std::vector<std::string> WriteViews(const uint8_t* data, size_t size) {
  std::vector<std::string> views;
  size_t from = 0;
  while (views.size() < kInterlaceViews) {
    const uint8_t* at =
        static_cast<const uint8_t*>(memmem(data + from, size - from, kMarker, kMarkerSize));
    const size_t end = at ? size_t(at - data) : size;
    views.push_back(
        WriteScratchFile("view" + std::to_string(views.size()) + ".tif", data + from, end - from));
    if (!at) break;
    from = end + kMarkerSize;
  }
  while (views.size() < kInterlaceViews) views.push_back(views.back());
  return views;
}

}  // namespace

int FuzzInterlacer(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint16_t kModes[3] = {1, 3, 4};
  const uint16_t psdMode = kModes[data[0] % 3];
  const uint8_t vCompress = static_cast<uint8_t>(1 + (data[0] / 3) % 4);
  const std::vector<std::string> views = WriteViews(data + 1, size - 1);
  const std::string out = ScratchFolder() + "interlaced.tif";
  // A small output (1 x 0.5 inch at 100 DPI, 20 LPI) keeps every run short; the views' sizes
  // come from the input.
  InterlaceJob job;
  job.Views = views;
  job.OutFile = out;
  job.Print = {.Dpi = 100 * kFixedOne,
               .Lpi = 20 * kFixedOne,
               .WidthIn = kFixedOne,
               .HeightIn = kFixedOne / 2,
               .VCompress = vCompress};
  job.PsdMode = psdMode;
  job.Threads = 1;
  try {
    InterlaceViewsToTiff(job);
  } catch (const PlatformError&) {
    return 0;
  }
  const TiffInfo t = ReadTiffInfo(out);
  const uint16_t samples = psdMode == 1 ? 1 : psdMode == 3 ? 3 : 4;
  FuzzCheck(t.Width == 100 && t.Height == 50 / vCompress && t.Samples == samples,
            "the interlaced picture's directory does not say its size");
  return 0;
}

}  // namespace lentora::fuzz
