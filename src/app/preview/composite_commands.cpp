// The view composite and the camera-group table as the window's handlers run them.
#include <QProgressBar>

#include "app/main_window.h"
#include "synthesis/view_composite.h"

namespace lentora {

// Composes view View.ViewIndex at the layers' View.LayerX into ComposedBitmap and ComposedMask:
// at full size when the sender is BitBtn3, else at preview size.
void TForm1::Button2Click(QObject* Sender) {
  if (Doc.PsdLoaded != 1 || View.LayerX.size() < Doc.LayerCount) return;
  const ViewRequest request{View.ViewIndex, View.LayerX, View.ProgressBase, View.ProgressSpan};
  const ComposeSize size = Sender == BitBtn3 ? ComposeSize::Full : ComposeSize::Preview;
  ComposeView(Doc, View.Groups, request, size, Doc.ComposedBitmap, Doc.ComposedMask,
              [this](int position) { ProgressBar1->setValue(position); });
}

void TForm1::Button8Click(QObject*) {
  View.Groups = BuildCameraGroups(Doc.Layers, Doc.LayerCount);
}

}  // namespace lentora
