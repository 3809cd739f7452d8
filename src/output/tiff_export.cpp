#include "output/tiff_export.h"

#include <unistd.h>

#include <future>
#include <memory>

#include "output/interlacer.h"
#include "output/plain_tiff.h"
#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/save_target.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "synthesis/layer_shift.h"
#include "synthesis/view_composite.h"

namespace lentora {

int FullViewProgressBase(int viewIndex) {
  return static_cast<int>(Round(70.0 / kViewCount * (kViewCount - 1 - viewIndex))) + 5;
}

Fixed CmToInches(Fixed cm) {
  return Round(static_cast<double>(cm) / 2.54);
}

namespace {

// Once a view file's bytes are written they sit in the system's cache; making them durable (the
// sync) and renaming the file into place only waits on the disk. That wait runs on a helper thread
// while the next view is composed. One commit is in flight at a time, so the files land in view
// order, and the last has landed before the interlacer reads them; a failed commit is raised on
// the export's thread at the next view or at the end.
class ViewFileCommits {
 public:
  ViewFileCommits() = default;
  ViewFileCommits(const ViewFileCommits&) = delete;
  ViewFileCommits& operator=(const ViewFileCommits&) = delete;
  // A failure elsewhere still lets the commit in flight end before the export unwinds.
  ~ViewFileCommits() {
    if (pending_.valid()) pending_.wait();
  }

  // Waits for the file before (raising its failure), then starts committing this one.
  void Start(std::unique_ptr<FileWriter> file) {
    Finish();
    pending_ = std::async(std::launch::async, [f = std::move(file)] { f->Commit(); });
  }

  void Finish() {
    if (pending_.valid()) pending_.get();
  }

 private:
  std::future<void> pending_;
};

}  // namespace

Fixed OutputDpiFromText(const std::string& text, Fixed lpi) {
  if (text == "(Auto)") return kViewCount * lpi;
  return FixedFromText(text);
}

std::vector<std::string> WriteFullSizeViews(const Document& doc, const CameraGroups& groups,
                                            const TiffExportJob& job, Bitmap& composed,
                                            Bitmap& mask, const TiffExportSteps& steps) {
  if (!IsRenderedMode(doc.ColorMode))
    throw PlatformError("Only Gray, RGB and CMYK documents have views to export (colour mode " +
                        std::to_string(doc.ColorMode) + ").");
  std::vector<std::string> names;
  ViewFileCommits commits;
  for (int k = kViewCount - 1; k >= 0; --k) {
    ViewRequest view;
    view.ViewIndex = k;
    view.LayerX = ComputeLayerX(doc.Layers, doc.LayerCount, job.Offsets, job.FocusOffset, k,
                                job.CenterView, job.GlobalDepth);
    view.ProgressBase = FullViewProgressBase(k);
    view.ProgressSpan = kFullViewProgressSpan;
    if (steps.BeforeView) steps.BeforeView(view);
    ComposeView(doc, groups, view, ComposeSize::Full, composed, mask, steps.Progress);
    const std::string name = FullViewFile(doc.WorkDir, k + 1);
    // Written beside the target and renamed once synced: a failed write leaves no partial view.
    auto file = std::make_unique<FileWriter>(name, true);
    WriteViewBitmapTo(composed, *file, doc.Dpi, doc.Dpi);
    commits.Start(std::move(file));
    names.push_back(name);
    if (steps.ViewWritten) steps.ViewWritten(name);
    // The mask of an earlier export is replaced rather than emptied: ext4 sends a file that was
    // truncated to nothing to the disk when it is closed, which would compete with the syncs of
    // the view files and of the picture for the disk.
    const std::string maskName = FullViewMaskFile(doc.WorkDir, k + 1);
    RemoveFile(maskName);
    SaveBmp(mask, maskName);
  }
  commits.Finish();
  return names;
}

void ExportViewsAndInterlace(const Document& doc, const CameraGroups& groups,
                             const TiffExportJob& job, Bitmap& composed, Bitmap& mask,
                             const TiffExportSteps& steps) {
  // The interlaced file is opened only after the seven views are composed and written: a target
  // the save would refuse (a name its folder cannot take, another user's link, a device) is
  // refused before them.
  CheckSaveTarget(job.OutFile);
  InterlaceJob interlace;
  interlace.Views = WriteFullSizeViews(doc, groups, job, composed, mask, steps);
  interlace.OutFile = job.OutFile;
  interlace.Print = {.Dpi = job.OutDpi,
                     .Lpi = job.Lpi,
                     .WidthIn = CmToInches(job.OutWidthCm),
                     .HeightIn = CmToInches(job.OutHeightCm),
                     .VCompress = job.VCompress};
  interlace.PsdMode = doc.ColorMode;
  InterlaceCallbacks callbacks;
  callbacks.Progress = steps.Progress;
  callbacks.PumpMessages = steps.PumpMessages;
  InterlaceViewsToTiff(interlace, callbacks);
}

}  // namespace lentora
