#include "output/tiff_export.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "output/interlacer.h"
#include "output/plain_tiff.h"
#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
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

// A thread that runs the jobs handed to it one after the other, in order, for the life of one
// export. It stays the same thread from view to view, so the buffers a writer keeps per thread
// are made once, not once per view. Leaving its scope runs the jobs still queued and joins it.
class HelperThread {
 public:
  HelperThread() : thread_([this] { Loop(); }) {}
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  ~HelperThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  // The future raises what the job raised.
  std::future<void> Run(std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(task));
    }
    wake_.notify_one();
    return done;
  }

 private:
  void Loop() {
    for (;;) {
      std::packaged_task<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        task = std::move(jobs_.front());
        jobs_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;  // last: started once the members above exist
};

// Once a view file's bytes are written they sit in the system's cache; making them durable (the
// sync) and renaming the file into place only waits on the disk. That wait runs on a helper thread
// while the next view is composed. One commit is in flight at a time, so the files land in view
// order, and the last has landed before the interlacer reads them; a failed commit is raised on
// the export's thread at the next view or at the end. The view's mask is written on a second
// helper thread while the view file is, and has been before the next view is composed into it.
class ViewFileWriters {
 public:
  // Writes the view file and the mask; the view file's commit is left under way.
  void Write(const Bitmap& composed, const Bitmap& mask, const std::string& name,
             const std::string& maskName, Fixed dpi) {
    std::future<void> maskDone = maskThread_.Run([&] { SaveBmp(mask, maskName); });
    // Should the view file fail, the mask's writer must still be done with the picture.
    struct WaitFor {
      std::future<void>& f;
      ~WaitFor() {
        if (f.valid()) f.wait();
      }
    } wait{maskDone};
    // Written beside the target and renamed once synced: a failed write leaves no partial view.
    auto file = std::make_shared<FileWriter>(name, true);
    WriteViewBitmapTo(composed, *file, dpi, dpi);
    Finish();
    committed_ = commitThread_.Run([file] { file->Commit(); });
    maskDone.get();
  }

  // Waits for the last commit, raising its failure.
  void Finish() {
    if (committed_.valid()) committed_.get();
  }

 private:
  HelperThread commitThread_, maskThread_;
  std::future<void> committed_;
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
  ViewFileWriters writers;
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
    writers.Write(composed, mask, name, FullViewMaskFile(doc.WorkDir, k + 1), doc.Dpi);
    names.push_back(name);
    if (steps.ViewWritten) steps.ViewWritten(name);
  }
  writers.Finish();
  return names;
}

void ExportViewsAndInterlace(const Document& doc, const CameraGroups& groups,
                             const TiffExportJob& job, Bitmap& composed, Bitmap& mask,
                             const TiffExportSteps& steps) {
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
