// The view composite: one view of the whole document, every layer from the bottom one up at its
// left edge for that view, alpha-blended into a composite picture and its coverage mask. It
// comes in the three colour modes (8-bit grey, 24-bit B-G-R, 32-bit CMYK bytes as stored) at two
// sizes: full size reads the layer pictures from the work folder a band of rows at a time (memory:
// canvas, mask and two bands of a few megabytes kept from call to call), preview size takes them
// from the document's preview pictures. Drawn-depth layers (kind 100) come at both sizes from their
// per-view work files, placed their depth margin further left. Camera-group members are drawn only
// in the views the group table gives them.
//
// Positions and counters are 64-bit, so every picture the bitmap type can hold is composed; no
// limit of 32767 pixels per side applies.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "shared/document.h"
#include "synthesis/camera_groups.h"
#include "synthesis/view_request.h"

namespace lentora {

enum class ComposeSize { Preview, Full };

// The work of ComposeCurrentView. Composes view.ViewIndex into composed and mask (size, format and
// pixels are replaced), moving progress from view.ProgressBase through view.ProgressSpan, once
// before each layer. Returns false and leaves both pictures untouched when the colour mode is
// not Gray, RGB or CMYK. A missing or unreadable work file raises its FileError; the layers drawn
// before it stay in the pictures.
bool ComposeView(const Document& doc, const CameraGroups& groups, const ViewRequest& view,
                 ComposeSize size, Bitmap& composed, Bitmap& mask, const ProgressFn& progress = {});

// The progress position before layer i of layerCount: Round(span / layerCount x i) + base.
int CompositeProgress(int base, int span, int layerCount, int i);

// Blends src (with its 8-bit alpha of the same size) onto canvas and mask with the source's
// top-left corner at (left, top), clipped to the canvas. canvas and src share a pixel format.
void BlendLayer(Bitmap& canvas, Bitmap& mask, const Bitmap& src, const Bitmap& alpha, int64_t left,
                int64_t top);

}  // namespace lentora
