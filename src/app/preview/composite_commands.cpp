// The view composite and the camera-group table as the window's handlers run them.
#include <QProgressBar>

#include "app/main_window.h"
#include "synthesis/view_composite.h"

namespace lentora {

// Composes view View.ViewIndex at the layers' View.LayerX into ComposedBitmap and ComposedMask:
// at full size when the sender is exportTiffSender, else at preview size.
void MainWindow::ComposeCurrentView(QObject* Sender) {
  if (Doc.PsdLoaded != 1 || View.LayerX.size() < Doc.LayerCount) return;
  const ViewRequest request{View.ViewIndex, View.LayerX, View.ProgressBase, View.ProgressSpan};
  const ComposeSize size = Sender == exportTiffSender ? ComposeSize::Full : ComposeSize::Preview;
  ComposeView(Doc, View.Groups, request, size, Doc.ComposedBitmap, Doc.ComposedMask,
              [this](int position) { progressBar->setValue(position); });
}

void MainWindow::RebuildCameraGroups(QObject*) {
  View.Groups = BuildCameraGroups(Doc.Layers, Doc.LayerCount);
}

}  // namespace lentora
