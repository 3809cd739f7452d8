// Layers that reach past the picture: every view the program composes from them, at full and at
// preview size, with and without drawn depth, and every single-layer view, against fingerprints
// taken when the import still kept every row of every layer. Rows above and below the picture
// can never show, so keeping only the rows that do must change no pixel. Layers far wider than
// the picture, moved far enough sideways to show their far columns, against fingerprints taken
// when every preview was held in memory at the layer's width.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "document/psd_reader.h"
#include "document/single_layer_view.h"
#include "platform/bmp.h"
#include "psd_builder.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "synthesis/camera_groups.h"
#include "synthesis/depth_map.h"
#include "synthesis/depth_views.h"
#include "synthesis/view_composite.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::MakeLayer;
using test::PsdDesc;

// Folds each byte into h by xor then multiply; passing one fingerprint as the start value of the
// next, as the callers do for their two bitmaps, folds both into one number that changes if either
// does.
uint64_t Fingerprint(const Bitmap& b, uint64_t h = 1469598103934665603ull) {
  auto mix = [&h](uint8_t v) { h = (h ^ v) * 1099511628211ull; };
  // Only the low byte of each size times 31 enters the hash: width 1700 gives 52700, whose low
  // byte is 220.
  for (int s : {b.Width(), b.Height(), b.BytesPerPixel()}) mix(static_cast<uint8_t>(s * 31));
  // Only Width x BytesPerPixel bytes of each scan line are mixed, so bytes past a row's pixels
  // never affect the figure.
  const size_t row = static_cast<size_t>(b.Width()) * b.BytesPerPixel();
  for (int y = 0; y < b.Height(); ++y)
    for (size_t x = 0; x < row; ++x) mix(b.ScanLine(y)[x]);
  return h;
}

uint8_t Texture(int id, int x, int y) {
  // A fixed pattern that differs per channel id: Texture(0, 1, 2) = 74 + 5 + 22 + 9 = 110.
  return static_cast<uint8_t>((id + 2) * 37 + x * 5 + y * 11 + ((x ^ y) & 7) * 3);
}
uint8_t Alpha(int x, int y) {
  // k picks fully transparent (k = 0), opaque (k = 1) or a varying value, so each layer mixes all
  // three: (0, 0) gives 0, (0, 2) gives 255, (1, 0) gives 13.
  const int k = (x * 7 + y * 3) % 5;
  return static_cast<uint8_t>(k == 0 ? 0 : k == 1 ? 255 : (x * 13 + y * 29) & 255);
}

// Layers past every edge, wholly above and wholly below the picture, raw and packed, with and
// without transparency.
PsdDesc ReachingPast(uint16_t mode, int w, int h) {
  PsdDesc s;
  s.width = w;
  s.height = h;
  s.mode = mode;
  s.mergedImage = false;
  // Mode 1 gets one colour channel, mode 3 three, and any other mode four.
  const int colours = mode == 1 ? 1 : mode == 3 ? 3 : 4;
  // Channel id -1 comes first in withAlpha and gets Alpha's pattern through f; without holds only
  // the colour ids.
  std::vector<int16_t> withAlpha = {-1}, without;
  for (int16_t c = 0; c < colours; ++c) {
    withAlpha.push_back(c);
    without.push_back(c);
  }
  auto f = [](int id, int x, int y) { return id < 0 ? Alpha(x, y) : Texture(id, x, y); };
  // Columns run from -40 to w + 50 and rows from -31 to 3h - 24.
  s.layers.push_back(MakeLayer(-40, -31, w + 90, 3 * h + 7, withAlpha, f));
  // Rows -3h up to 5 - h: wholly above the picture for the heights used here.
  s.layers.push_back(MakeLayer(20, -3 * h, w / 3, 2 * h + 5, withAlpha, f, true));
  // Starts at the picture's centre and runs w across and 2h down, past the right and bottom edges.
  s.layers.push_back(MakeLayer(w / 2, h / 2 + 1, w, 2 * h, withAlpha, f, true));
  // No transparency channel; rows -7 up to h + 16 pass both the top and the bottom.
  s.layers.push_back(MakeLayer(-3, -7, 50, h + 23, without, f, true));
  // Rows h + 4 up to h + 13: wholly below the picture.
  s.layers.push_back(MakeLayer(5, h + 4, 30, 9, withAlpha, f));
  return s;
}

// One parameter set: a PSD colour mode, the picture size handed to the layer builder, and the
// figures expected.
struct DocCase {
  uint16_t mode;
  int w, h;
  std::vector<uint64_t> want;  // fingerprints, in the order Fingerprints makes them
};

// Figures come in a fixed order: two per view 0 to 6 (full size, then preview), one per
// single-layer view, then two each for views 0, 3 and 6 after depth is drawn; with five layers
// that is 14 + 5 + 6 = 25, the length of each want list.
std::vector<uint64_t> Fingerprints(Document& doc) {
  std::vector<uint64_t> got;
  // The camera groups are built once from the imported layers and shared by every ComposeView call
  // below.
  const CameraGroups groups = BuildCameraGroups(doc.Layers, doc.LayerCount);
  auto views = [&](std::initializer_list<int> which) {
    for (int v : which)
      for (ComposeSize size : {ComposeSize::Full, ComposeSize::Preview}) {
        ViewRequest r;
        r.ViewIndex = v;
        // Layer i moves (v - 3)(3i - 5) from its left edge, so view 3 leaves every layer in place
        // and the views on either side push layers opposite ways: at view 0 layer 0 moves +15 and
        // layer 4 moves -21.
        for (int i = 0; i < doc.LayerCount; ++i)
          r.LayerX.push_back(doc.Layers[i].Left + (v - 3) * (3 * i - 5));
        Bitmap c, m;
        EXPECT_TRUE(ComposeView(doc, groups, r, size, c, m));
        // The second bitmap's fingerprint starts from the first's, giving one figure per view and
        // size.
        got.push_back(Fingerprint(m, Fingerprint(c)));
      }
  };
  views({0, 1, 2, 3, 4, 5, 6});
  for (int i = 0; i < doc.LayerCount; ++i) {
    Bitmap c, m;
    ComposeSingleLayerView(doc, i, c, m);
    got.push_back(Fingerprint(m, Fingerprint(c)));
  }
  // Drawn depth on the layer that reaches past every edge, smoothed over many rows.
  Layer& drawn = doc.Layers[0];
  // In the fixed point these tests use, 10000 is 1.0, so this depth is 1.2.
  drawn.Depth = 12000;
  drawn.Smooth = 6;
  drawn.BaseLevel = 7;
  // One path list per depth level; only levels 1 and 5 get a path, with points in preview pixels
  // that reach the preview's corners and edges.
  LayerPaths paths(kDepthLevels);
  const int pw = doc.PreviewWidth, ph = doc.PreviewHeight;
  paths[1].push_back({{0, 0}, {pw / 3, 2}, {pw / 4, ph - 3}, {3, ph / 2}});
  paths[5].push_back({{pw / 2, ph / 3}, {pw - 2, 1}, {pw - 9, ph - 1}});
  drawn.Kind = kKindDrawnCurrent;
  EXPECT_TRUE(BuildDepthLayerViews(doc, drawn, paths, 1, 15000));
  // Views 0, 3 and 6 are composed again now that layer 0 has drawn depth, adding the last six
  // figures.
  views({0, 3, 6});
  return got;
}

// gtest calls this to name a failing parameter, so the output shows mode and size instead of raw
// bytes and the long list.
void PrintTo(const DocCase& c, std::ostream* os) {
  *os << "mode " << c.mode << ", " << c.w << " x " << c.h;
}

class LayersPastThePicture : public ::testing::TestWithParam<DocCase> {};

// Imports desc and compares what fingerprint takes of the document with want; a mismatch prints
// the figures taken, ready to paste.
template <typename Fingerprinter>
void ExpectFingerprints(const PsdDesc& desc, Fingerprinter fingerprint,
                        const std::vector<uint64_t>& want) {
  test::TempDir dir;
  const std::string psd = dir.File("in.psd");
  test::WriteAll(psd, test::BuildPsd(desc));
  Document doc;
  // The work directory is set before the import, so the work files it writes, which the widest
  // layers' previews are read back from, stay inside the temporary directory.
  doc.WorkDir = dir.Path();
  ReadPsdFile(psd, dir.Path(), doc);
  const std::vector<uint64_t> got = fingerprint(doc);
  std::string text;
  // Each figure is written as a literal with ull and a comma, so a changed list can be pasted into
  // a DocCase.
  for (uint64_t v : got) text += std::to_string(v) + "ull, ";
  EXPECT_EQ(got, want) << text;
}

TEST_P(LayersPastThePicture, ComposeAsWhenEveryRowWasKept) {
  const DocCase& c = GetParam();
  ExpectFingerprints(ReachingPast(c.mode, c.w, c.h), Fingerprints, c.want);
}

// Each list holds 25 figures; in every case the 16th and 19th, the single-layer views of layers 1
// and 4, are equal, and both layers lie wholly outside the picture's rows.
INSTANTIATE_TEST_SUITE_P(
    EveryModeAndPreviewScale, LayersPastThePicture,
    ::testing::Values(
        DocCase{kModeRgb,
                1700,
                40,
                {12534230807631634646ull, 15973027127193660897ull, 7474746322243604284ull,
                 14431183816639583494ull, 17646571670185259630ull, 10148715452172431583ull,
                 5192645998058348697ull,  10235144827934867763ull, 5913785337433678202ull,
                 9737647321757755543ull,  11206792728711185853ull, 8687189396769334531ull,
                 5875011793983578436ull,  3483614991721235807ull,  14358614554372082648ull,
                 8580951084506791567ull,  1562361365650054101ull,  17780929968042153280ull,
                 8580951084506791567ull,  11632938171590940699ull, 12958421670849037242ull,
                 5192645998058348697ull,  6543987304677545636ull,  12858281235837154515ull,
                 10963426149282907439ull}},
        DocCase{kModeGray,
                90,
                40,
                {1403669827392665406ull,  8411184740088139916ull,  12247461833952562949ull,
                 14806361377736458238ull, 3311500760370854754ull,  6939544855166842448ull,
                 11848417662042749764ull, 9144925318745624318ull,  13273295774137431154ull,
                 7732046613286090332ull,  4183951295967793713ull,  4612479243237069680ull,
                 9042677108754490301ull,  3262870702557707765ull,  18349030164744742632ull,
                 7063996601969882947ull,  14527154819924538984ull, 14180500972973538580ull,
                 7063996601969882947ull,  12808304878793352020ull, 2114298224990187532ull,
                 11848417662042749764ull, 9144925318745624318ull,  4208524763425106709ull,
                 14390928794708799806ull}},
        DocCase{kModeCmyk,
                3000,
                24,
                {3796097784795141870ull,  7244911889688883436ull,  7063127915002946804ull,
                 7053369445613347353ull,  12245187397462749930ull, 1136807341559955613ull,
                 3549006848510602276ull,  2664339896482009723ull,  1963475852259287663ull,
                 11101584995947405154ull, 4726192890630982552ull,  18238009719491835019ull,
                 14599684932870092745ull, 2460464766118511063ull,  6995018357690044465ull,
                 5425597134378718710ull,  879381073376701900ull,   8866355190104888874ull,
                 5425597134378718710ull,  10277124402466096461ull, 17013997413531830726ull,
                 3549006848510602276ull,  2664339896482009723ull,  9264708284552287586ull,
                 3563133243284002916ull}}));

// Layers more than twice as wide as the picture (their previews are read from the work files),
// one exactly twice as wide (held in memory) beside them, past the top and bottom edges too.
PsdDesc FarWider(uint16_t mode, int w, int h) {
  // Keeps only ReachingPast's first two layers, the one reaching past the edges and the one wholly
  // above, then adds four wide ones.
  PsdDesc s = ReachingPast(mode, w, h);
  s.layers.resize(2);
  const int colours = mode == 1 ? 1 : mode == 3 ? 3 : 4;
  std::vector<int16_t> withAlpha = {-1};
  for (int16_t c = 0; c < colours; ++c) withAlpha.push_back(c);
  auto f = [](int id, int x, int y) { return id < 0 ? Alpha(x, y) : Texture(id, x, y); };
  // 7w + 13 wide, from -3w - 5 to 4w + 8 across.
  s.layers.push_back(MakeLayer(-3 * w - 5, -2, 7 * w + 13, h + 4, withAlpha, f, true));
  // Exactly 2w wide, starting half a picture to the left.
  s.layers.push_back(MakeLayer(-w / 2, 1, 2 * w, h - 2, withAlpha, f));
  // 2w + 1 wide, just past twice, with rows -h up to 2h.
  s.layers.push_back(MakeLayer(w / 3, -h, 2 * w + 1, 3 * h, withAlpha, f, true));
  // Columns -5w up to -2w: at its own position it lies wholly left of the picture, and its
  // single-layer figure equals layer 1's in every case below.
  s.layers.push_back(MakeLayer(-5 * w, 3, 3 * w, h / 2, withAlpha, f));
  return s;
}

std::vector<uint64_t> FarFingerprints(const Document& doc) {
  std::vector<uint64_t> got;
  const CameraGroups groups = BuildCameraGroups(doc.Layers, doc.LayerCount);
  // The positions below ignore Left: (w - Width) * v / 6 multiplies before the truncating
  // division, from 0 at v = 0 to w - Width at v = 6; for w = 90 and Width 643 that is -553, so v =
  // 1 yields -92, plus the same (v - 3)(3i - 5) nudge as in Fingerprints.
  const int64_t w = doc.ImageWidth;
  for (int v = 0; v < kViewCount; ++v)
    for (ComposeSize size : {ComposeSize::Full, ComposeSize::Preview}) {
      ViewRequest r;
      r.ViewIndex = v;
      // Over the views every layer moves from its left edge on the picture's left edge to its
      // right edge on the picture's right edge, so that every part of it shows.
      for (int i = 0; i < doc.LayerCount; ++i)
        r.LayerX.push_back((w - doc.Layers[i].Width) * v / 6 + (v - 3) * (3 * i - 5));
      Bitmap c, m;
      EXPECT_TRUE(ComposeView(doc, groups, r, size, c, m));
      got.push_back(Fingerprint(m, Fingerprint(c)));
    }
  // One figure per layer's single-layer view, six here, after the two per view.
  for (int i = 0; i < doc.LayerCount; ++i) {
    Bitmap c, m;
    ComposeSingleLayerView(doc, i, c, m);
    got.push_back(Fingerprint(m, Fingerprint(c)));
  }
  return got;
}

class LayersFarWiderThanThePicture : public ::testing::TestWithParam<DocCase> {};

TEST_P(LayersFarWiderThanThePicture, ComposeAsWhenEveryPreviewWasHeldWhole) {
  const DocCase& c = GetParam();
  ExpectFingerprints(FarWider(c.mode, c.w, c.h), FarFingerprints, c.want);
}

// Each list holds 20 figures, two per view and one for each of the six layers; in every case the
// 16th and 20th, the single-layer views of layer 1 (wholly above) and layer 5 (wholly left), are
// equal.
INSTANTIATE_TEST_SUITE_P(
    EveryModeAndPreviewScale, LayersFarWiderThanThePicture,
    ::testing::Values(
        DocCase{kModeRgb,
                1700,
                30,
                {8529206340954550609ull,  18143671766730607191ull, 1402103503745384569ull,
                 10089203849974874021ull, 8759243403525170883ull,  6160110149327422484ull,
                 18048254496445090078ull, 13152363216538619377ull, 10539363404456360964ull,
                 10554222813765502138ull, 11921306190678278678ull, 914941355474769493ull,
                 14719253430626145339ull, 17326909094954112035ull, 10213177861174288804ull,
                 7037902147962158397ull,  16548801255256334823ull, 10546551819231573701ull,
                 13482267968862300554ull, 7037902147962158397ull}},
        DocCase{kModeGray,
                90,
                40,
                {10353762554413892693ull, 4803858666286142082ull,  17415296055368356354ull,
                 419223062563106767ull,   4918376254337187203ull,  1757022473566745397ull,
                 16553331385607763075ull, 2190522096572173069ull,  15285659979156463561ull,
                 14879414167621957388ull, 10173083417418519677ull, 15825855002673973006ull,
                 13346210452883978544ull, 10948373116016172029ull, 18349030164744742632ull,
                 7063996601969882947ull,  14011438499417227744ull, 3710921489017698138ull,
                 1575131487899116532ull,  7063996601969882947ull}},
        DocCase{kModeRgb,
                1500,
                12,
                {6569130313752954399ull,  2512187110310101586ull,  15389144001534834711ull,
                 13352158115511432414ull, 69547525471677272ull,    1817574776990576563ull,
                 16719997572768368594ull, 5965078563475783916ull,  3053833923096103842ull,
                 13530661145056290498ull, 6057249238814876860ull,  10528099266234246283ull,
                 13319510406394895012ull, 16948014174137311039ull, 3214700985757732605ull,
                 10551410009987236595ull, 10890354225557110408ull, 11944861747000742009ull,
                 9778108600262050863ull,  10551410009987236595ull}},
        DocCase{kModeCmyk,
                3000,
                16,
                {4796297712315584497ull,  8600324022035403365ull,  9166016828909113670ull,
                 4268825882997948206ull,  13424848262309433653ull, 18302750259995158559ull,
                 11889916889475817945ull, 15629592736222601502ull, 7350119807941439281ull,
                 12856952919929116304ull, 16965499036345969387ull, 5739998312234075367ull,
                 6732162120449324021ull,  16374834255796818659ull, 1180275731558332512ull,
                 15802420812413716414ull, 16346370412698404269ull, 13862432626214992671ull,
                 12912058758588261160ull, 15802420812413716414ull}}));

}  // namespace
}  // namespace lentora
