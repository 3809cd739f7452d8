// The view composite and the camera-group table as the window's handlers run them.
#include <QProgressBar>

#include "app/main_window.h"
#include "synthesis/view_composite.h"

namespace lentora {

// Composes view Composite.ViewIndex at the layers' Composite.LayerX into ComposedBitmap and
// ComposedMask, at the given size.
void MainWindow::ComposeCurrentView(ComposeSize size) {
  if (!Doc.PsdLoaded || Composite.LayerX.size() < Doc.LayerCount) return;
  const ViewRequest request{Composite.ViewIndex, Composite.LayerX, Progress.Base, Progress.Span};
  ComposeView(Doc, Composite.Groups, request, size, Doc.ComposedBitmap, Doc.ComposedMask,
              [this](int position) { progressBar->setValue(position); });
}

void MainWindow::RebuildCameraGroups() {
  Composite.Groups = BuildCameraGroups(Doc.Layers, Doc.LayerCount);
}

}  // namespace lentora
