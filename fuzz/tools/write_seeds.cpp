// Writes the fuzz seeds that only this program's own writers can make: BMP work files from
// SaveBmp (8, 24 and 32 bits) and the interlacer's seven-view inputs from the view writer.
// Usage: write_fuzz_seeds <fuzz folder>   (writes into <fuzz folder>/corpus/...)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/plain_tiff.h"
#include "platform/bitmap.h"
#include "platform/bmp.h"

namespace {

using namespace lentora;

Bitmap Pattern(int w, int h, PixelFormat f, int seed) {
  Bitmap b(w, h, f);
  const int bytes = w * b.BytesPerPixel();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < bytes; ++x)
      b.ScanLine(y)[x] = static_cast<uint8_t>(seed * 37 + x * 11 + y * 53);
  return b;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One mode byte, then the seven views cut by "VIEW"; widths[i] is view i's width.
void WriteInterlacerSeed(const std::string& path, uint8_t modeByte, PixelFormat f,
                         const std::vector<int>& widths, const std::string& scratch) {
  std::string seed(1, static_cast<char>(modeByte));
  for (size_t i = 0; i < widths.size(); ++i) {
    WriteViewBitmap(Pattern(widths[i], 6, f, int(i)), scratch, 300 * kFixedOne, 300 * kFixedOne);
    if (i) seed += "VIEW";
    seed += ReadAll(scratch);
  }
  std::ofstream(path, std::ios::binary) << seed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(argv[1]) / "corpus";
  fs::create_directories(corpus / "fuzz_bmp");
  fs::create_directories(corpus / "fuzz_interlacer");
  SaveBmp(Pattern(7, 5, PixelFormat::Bit8, 1), corpus / "fuzz_bmp" / "savebmp_8.bmp");
  SaveBmp(Pattern(7, 5, PixelFormat::Bit24, 2), corpus / "fuzz_bmp" / "savebmp_24.bmp");
  SaveBmp(Pattern(7, 5, PixelFormat::Bit32, 3), corpus / "fuzz_bmp" / "savebmp_32.bmp");

  const std::string scratch = (fs::temp_directory_path() / "write_fuzz_seeds_view.tif").string();
  const std::vector<int> same(7, 9);
  const fs::path dir = corpus / "fuzz_interlacer";
  WriteInterlacerSeed(dir / "gray_views", 0, PixelFormat::Bit8, same, scratch);
  WriteInterlacerSeed(dir / "rgb_views", 1, PixelFormat::Bit24, same, scratch);
  WriteInterlacerSeed(dir / "cmyk_views_compressed", 2 + 3, PixelFormat::Bit32, same, scratch);
  WriteInterlacerSeed(dir / "rgb_one_view_narrower", 1, PixelFormat::Bit24, {9, 9, 9, 8, 9, 9, 9},
                      scratch);
  fs::remove(scratch);
  return 0;
}
