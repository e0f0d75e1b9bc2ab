#pragma once
// CNColorWell: a button showing a colour that edits it in the program's one colour panel. A
// click makes the well the panel's active well and brings the panel up in front of the well's
// window; while it is active, every colour the user picks in the panel (continuously, alpha
// included) becomes the well's colour and is announced with colorChanged. Main thread only.

#include <QColor>
#include <QPushButton>

class QColorDialog;

class CNColorWell : public QPushButton {
    Q_OBJECT
  public:
    explicit CNColorWell(QWidget* parent = nullptr);
    ~CNColorWell() override;

    QColor color() const { return _color; }
    // Shows `color` (an invalid one shows an empty well); no colorChanged.
    void setColor(const QColor& color);

    // Makes this well the colour panel's active well and shows the panel with its colour.
    void activate();
    bool isActive() const;

    // The shared colour panel, made on first use: continuous, with an alpha channel, no buttons.
    static QColorDialog* sharedColorPanel();
    // Closes the shared panel if it is up; the active well lets go of it.
    static void closeSharedColorPanel();

  signals:
    // The user chose a colour for this well in the panel.
    void colorChanged();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void panelColorChanged(const QColor& color);
    void updateSwatch();

    QColor _color;
};
