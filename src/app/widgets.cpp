/*
 * Puts the declared widgets into practice on top of Qt. A PictureView keeps its own QImage copy of
 * a bitmap and paints it fitted and centred. It passes its mouse events on as signals and reports
 * a click only when the press and the release both fall on it. A ScrollArea keeps an inner content
 * widget whose size it sets to cover the viewport and every visible child, and it turns mouse
 * events on that widget into signals. A LayerGrid maps 1-based body rows, with row 0 as the
 * header, onto QTableWidget's 0-based rows and creates items only when a cell is first touched.
 */
#include "app/widgets.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

#include "platform/bitmap.h"

namespace lentora {

// ---- PictureView

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  // With the attribute off, Qt paints the background behind the widget first, so the margins
  // beside a fitted picture are not left holding old pixels.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureView::SetPicture(const Bitmap& b) {
  if (b.Empty()) {
    picture_ = QImage();
  } else if (b.Format() == PixelFormat::Bit8) {
    // The QImage only wraps the bitmap's memory; copy() gives picture_ its own pixels, so the
    // bitmap may later change or go away. The stride covers padded rows.
    picture_ = QImage(b.Bits(), b.Width(), b.Height(), static_cast<qsizetype>(b.Stride()),
                      QImage::Format_Grayscale8)
                   .copy();
  } else if (b.Format() == PixelFormat::Bit24) {
    picture_ = QImage(b.Bits(), b.Width(), b.Height(), static_cast<qsizetype>(b.Stride()),
                      QImage::Format_BGR888)
                   .copy();
  } else {
    // For any other format, each pixel's first three of four bytes are copied. For example, the
    // pixel at x = 2 is read from byte 8 and written to byte 6.
    QImage img(b.Width(), b.Height(), QImage::Format_BGR888);
    for (int y = 0; y < b.Height(); ++y) {
      const uint8_t* s = b.ScanLine(y);
      uint8_t* d = img.scanLine(y);
      for (int x = 0; x < b.Width(); ++x) std::copy_n(s + 4 * x, 3, d + 3 * x);
    }
    picture_ = img;
  }
  update();
}

void PictureView::SetPicture(const QImage& image) {
  picture_ = image;
  update();
}

QRect PictureView::PictureRect() const {
  if (picture_.isNull()) return {};
  // For example, a 400x200 picture in a 300x300 control fits as 300x150 and is placed at (0, 75).
  const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PictureView::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  p.drawImage(PictureRect(), picture_);
}

void PictureView::mousePressEvent(QMouseEvent* e) {
  pressed_ = true;
  emit MousePressed(e);
}

void PictureView::mouseMoveEvent(QMouseEvent* e) {
  emit MouseMoved(e);
}

void PictureView::mouseReleaseEvent(QMouseEvent* e) {
  // The flag is read before it is cleared, so a release outside the widget, or one without a press
  // on it, gives no Clicked.
  const bool click = pressed_ && rect().contains(e->position().toPoint());
  pressed_ = false;
  emit MouseReleased(e);
  if (click) emit Clicked();
}

void PictureView::mouseDoubleClickEvent(QMouseEvent*) {
  emit DoubleClicked();
}

// ---- ScrollArea

ScrollArea::ScrollArea(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
  // The content keeps the size UpdateScrollRange gives it instead of following the viewport.
  setWidgetResizable(false);
  setWidget(content_);
  content_->installEventFilter(this);
}

void ScrollArea::UpdateScrollRange() {
  // Starting from the client area keeps the content at least as large as the viewport. Each
  // visible child then stretches it to the child's inclusive bottom-right corner: a child at
  // (10,20) sized 100x50 makes the cover at least 110x70.
  QRect cover(0, 0, ClientWidth(), ClientHeight());
  for (QObject* o : content_->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isHidden()) cover |= QRect(QPoint(0, 0), w->geometry().bottomRight());
  }
  // Resizing only on a change avoids sending needless resize events.
  if (content_->size() != cover.size()) content_->resize(cover.size());
}

QPoint ScrollArea::ClientPos(const QMouseEvent* e) const {
  // The content's position inside the viewport already holds the scroll offset. Scrolled by 50, a
  // point at x = 60 on the content lies at x = 10 in the client area.
  return content_->mapTo(viewport(), e->position().toPoint());
}

void ScrollArea::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  for (QObject* o : content_->children()) {
    auto* img = qobject_cast<PictureView*>(o);
    // Only pictures still marked AlignClient are refitted; hand-placed ones keep their geometry,
    // and the range is then recomputed.
    if (img && img->AlignClient) img->setGeometry(0, 0, ClientWidth(), ClientHeight());
  }
  UpdateScrollRange();
}

bool ScrollArea::eventFilter(QObject* watched, QEvent* e) {
  if (watched == content_) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        emit MousePressed(static_cast<QMouseEvent*>(e));
        // Returning true keeps the content widget itself from handling these three events; every
        // other event goes on to the base class.
        return true;
      case QEvent::MouseMove:
        emit MouseMoved(static_cast<QMouseEvent*>(e));
        return true;
      case QEvent::MouseButtonRelease:
        emit MouseReleased(static_cast<QMouseEvent*>(e));
        return true;
      default:
        break;
    }
  }
  return QScrollArea::eventFilter(watched, e);
}

// ---- LayerGrid

LayerGrid::LayerGrid(int columns, QWidget* parent) : QTableWidget(0, columns, parent) {
  verticalHeader()->hide();
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  for (int c = 0; c < columns; ++c) setHorizontalHeaderItem(c, new QTableWidgetItem);
  // This covers keyboard and program moves; the row or column is -1 when the current cell is
  // cleared.
  connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
    if (row >= 0 && col >= 0) emit Click();
  });
}

QTableWidgetItem* LayerGrid::Item(int col, int row) {
  // Row 0 is the header, so the valid rows run from 0 to rowCount() inclusive. With 3 body rows,
  // rows 0 to 3 are accepted.
  if (col < 0 || col >= columnCount() || row < 0 || row > rowCount()) return nullptr;
  if (row == 0) return horizontalHeaderItem(col);
  // Items are made on first use, so a write through SetCells creates the cell with its column's
  // flags.
  QTableWidgetItem* it = item(row - 1, col);
  if (!it) {
    it = new QTableWidgetItem;
    // The row-number and group columns are shown, not edited.
    if (col != columnCount() - 1) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    if (col == 0) {
      // The row-number column is only enabled, not selectable, and has the button colour.
      it->setFlags(Qt::ItemIsEnabled);
      it->setBackground(palette().button());
    }
    setItem(row - 1, col, it);
  }
  return it;
}

QString LayerGrid::Cells(int col, int row) const {
  if (col < 0 || col >= columnCount() || row < 0 || row > rowCount()) return {};
  // Reading never creates an item; a cell never written reads as empty.
  const QTableWidgetItem* it = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
  return it ? it->text() : QString();
}

void LayerGrid::SetCells(int col, int row, const QString& text) {
  if (QTableWidgetItem* it = Item(col, row)) it->setText(text);
}

void LayerGrid::SetRowCount(int rows) {
  const int old = rowCount();
  // The count includes the header, so SetRowCount(4) leaves 3 table rows. The loop then creates
  // the items of the newly added body rows, old+1 to rows-1.
  setRowCount(std::max(0, rows - 1));
  for (int r = old + 1; r < rows; ++r)
    for (int c = 0; c < columnCount(); ++c) Item(c, r);
}

int LayerGrid::Row() const {
  // No current row gives currentRow() -1, which becomes 0.
  return currentRow() + 1;
}

int LayerGrid::Col() const {
  return currentColumn();
}

void LayerGrid::SetCurrentCell(int col, int row) {
  setCurrentCell(row - 1, col);
}

void LayerGrid::mousePressEvent(QMouseEvent* e) {
  const QModelIndex at = indexAt(e->position().toPoint());
  // Presses on column 0 are dropped whole, so the current cell and the selection stay as they
  // were.
  if (at.isValid() && at.column() == 0) return;  // the fixed column cannot be selected
  const QModelIndex before = currentIndex();
  QTableWidget::mousePressEvent(e);
  // A click on the current cell moves nothing, but is a click all the same.
  if (at.isValid() && currentIndex() == before) emit Click();
  // The click handler may move the current cell (a Group cell hands over to its Offset cell):
  // the highlight goes with it, since the view selected the cell under the pointer afterwards.
  if (at.isValid() && currentIndex().isValid() && currentIndex() != at)
    selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
}

QModelIndex LayerGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QModelIndex to = QTableWidget::moveCursor(action, modifiers);
  // Keyboard moves that would land on the row-number column go to column 1 of the same row
  // instead.
  if (to.isValid() && to.column() == 0 && columnCount() > 1) to = model()->index(to.row(), 1);
  return to;
}

// ---- StatusPanels

StatusPanels::StatusPanels(const std::vector<int>& widths, QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  for (size_t i = 0; i < widths.size(); ++i) {
    auto* l = new QLabel(this);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    const bool last = i + 1 == widths.size();
    // The last panel has no minimum width and a stretch of 1, so it takes whatever width is left.
    if (!last) l->setMinimumWidth(widths[i]);
    addWidget(l, last ? 1 : 0);
    panels_.push_back(l);
  }
}

QString StatusPanels::PanelText(int i) const {
  return panels_.at(i)->text();
}

void StatusPanels::SetPanelText(int i, const QString& text) {
  panels_.at(i)->setText(text);
}

// ---- RadioChoice

RadioChoice::RadioChoice(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  auto* grid = new QGridLayout(this);
  // The rows are the item count divided by the columns, rounded up, and items fill down each
  // column first. With 5 items in 2 columns, there are 3 rows and item 3 sits at row 0, column 1.
  const int rows = (static_cast<int>(items.size()) + columns - 1) / std::max(1, columns);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    buttons_->addButton(b, i);
    grid->addWidget(b, i % rows, i / rows);
  }
  connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // index_ is updated before Click, so handlers already read the new item.
    if (on && id != index_) {
      index_ = id;
      emit Click();
    }
  });
}

void RadioChoice::SetItemIndex(int i) {
  if (i == index_) return;
  if (i < 0 || i >= ItemCount()) {
    // An exclusive group will not let its checked button be unchecked, so exclusivity is off for
    // the moment. Click is emitted here because no button toggles on.
    buttons_->setExclusive(false);
    if (auto* b = buttons_->button(index_)) b->setChecked(false);
    buttons_->setExclusive(true);
    index_ = -1;
    emit Click();
    return;
  }
  buttons_->button(i)->setChecked(true);  // emits Click through idToggled
}

QString RadioChoice::ItemText(int i) const {
  return buttons_->button(i)->text();
}

void RadioChoice::SetItemText(int i, const QString& text) {
  buttons_->button(i)->setText(text);
}

void RadioChoice::SetFixedPitch(int top, int pitch) {
  // The layout is removed so it does not move the buttons back. With top 20 and pitch 24, item 2
  // lands at y = 68.
  delete layout();
  for (QAbstractButton* b : buttons_->buttons()) {
    const int i = buttons_->id(b);
    b->setGeometry(8, top + pitch * i, width() - 16, pitch);
  }
}

void SetFieldText(QLineEdit* field, const QString& text) {
  field->setText(text);
  // In the field being typed in, the text put there is selected, so the next key replaces it;
  // a field filled while the user is elsewhere shows its start (a long number its first digits).
  if (field->hasFocus())
    field->selectAll();
  else
    field->setCursorPosition(0);
}

}  // namespace lentora
