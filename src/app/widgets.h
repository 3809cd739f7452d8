// Small widgets that give the main window the behaviour its commands rely on: a picture that
// shows its bitmap stretched with kept proportions and centred, a scroll box whose children are
// placed by hand, a string grid addressed by column and row with row 0 as the header, a status
// bar of numbered panels, a radio group that reports every change of its selected item, and
// the way the program fills an edit field.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableWidget>
#include <vector>

class QLineEdit;

namespace lentora {

class Bitmap;

// Fills an edit field as the program does everywhere. A field the user is not in shows the text
// from its start, so that a number longer than the field shows its leading digits; in the field
// that has the focus (a rule refilling what is being typed) the text is selected, so typing on
// replaces it.
void SetFieldText(QLineEdit* field, const QString& text);

// A picture control. Until it is placed by hand it fills its parent (AlignClient).
class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);

  // Copies an 8-bit (grey) or 24-bit picture; 32-bit pictures are shown as their first three
  // bytes. An empty bitmap clears the picture.
  void SetPicture(const Bitmap& b);
  void SetPicture(const QImage& image);
  const QImage& Picture() const { return picture_; }
  // The shown picture itself, for drawing on it in place (the path tools); update() shows it.
  QImage& Canvas() { return picture_; }
  // The rectangle the picture is painted in: stretched with kept proportions, centred.
  QRect PictureRect() const;

  bool AlignClient = true;

 signals:
  void Clicked();
  void DoubleClicked();
  void MousePressed(QMouseEvent* e);
  void MouseMoved(QMouseEvent* e);
  void MouseReleased(QMouseEvent* e);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  QImage picture_;
  bool pressed_ = false;
};

// A scroll box whose children (the picture, labels) live on Content() and are placed by hand;
// the scroll range follows them. ClientWidth/ClientHeight are the visible area.
class ScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit ScrollArea(QWidget* parent = nullptr);
  QWidget* Content() const { return content_; }
  int ClientWidth() const { return viewport()->width(); }
  int ClientHeight() const { return viewport()->height(); }
  // Makes the scrollable area cover the client area and every visible child.
  void UpdateScrollRange();
  // Where a mouse event on the contents lies in the client area.
  QPoint ClientPos(const QMouseEvent* e) const;

 signals:
  void MousePressed(QMouseEvent* e);
  void MouseMoved(QMouseEvent* e);
  void MouseReleased(QMouseEvent* e);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QWidget* content_;
};

// The layer table: cells addressed as (column, row) with row 0 the header row and column 0 the
// fixed row-number column, as the program numbers them.
class LayerGrid : public QTableWidget {
  Q_OBJECT

 public:
  explicit LayerGrid(int columns, QWidget* parent = nullptr);

  // Cells outside the table read as empty, and writing them does nothing.
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& text);
  // Rows including the header row.
  int RowCount() const { return rowCount() + 1; }
  void SetRowCount(int rows);
  // The selected row (1 = first body row; 0 when the table has no body row) and column.
  int Row() const;
  int Col() const;
  void SetCurrentCell(int col, int row);

 signals:
  // A click on a cell, or the current cell moved by the keyboard or the program.
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  QTableWidgetItem* Item(int col, int row);
};

// The status bar with numbered panels.
class StatusPanels : public QStatusBar {
  Q_OBJECT

 public:
  StatusPanels(const std::vector<int>& widths, QWidget* parent = nullptr);
  QString PanelText(int i) const;
  void SetPanelText(int i, const QString& text);

 private:
  std::vector<QLabel*> panels_;
};

// A group of radio buttons. Click() is emitted whenever the selected item changes, by the user
// or by SetItemIndex.
class RadioChoice : public QGroupBox {
  Q_OBJECT

 public:
  RadioChoice(const QString& caption, const QStringList& items, int columns,
              QWidget* parent = nullptr);
  int ItemIndex() const { return index_; }
  void SetItemIndex(int i);
  int ItemCount() const { return static_cast<int>(buttons_->buttons().size()); }
  QString ItemText(int i) const;
  void SetItemText(int i, const QString& text);
  // Places the items one below the other at a fixed pitch from a top offset (the Order group).
  void SetFixedPitch(int top, int pitch);

 signals:
  void Click();

 private:
  QButtonGroup* buttons_;
  int index_ = -1;
};

}  // namespace lentora
