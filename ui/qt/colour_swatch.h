// A button that shows a colour and opens the full colour chooser on click.
// Colours are 0x00BBGGRR values, as stored in the settings.
#pragma once

#include <QPushButton>

namespace lintrova {

class ColourSwatch : public QPushButton {
  Q_OBJECT

 public:
  explicit ColourSwatch(int colour, QWidget* parent = nullptr);
  int colour() const { return colour_; }
  void SetColour(int colour);
  static QColor ToQColor(int colour);
  static int FromQColor(const QColor& colour);

 signals:
  void colourChosen(int colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Choose();
  int colour_;
};

}  // namespace lintrova
