// An address field of four number fields (0 to 255) separated by points, as
// the detect dialog's subnet and range use it.
#pragma once

#include <QWidget>

#include <array>
#include <string>

class QLineEdit;

namespace lintrova::discovery {

class IpAddressEdit : public QWidget {
 public:
  explicit IpAddressEdit(QWidget* parent = nullptr);

  // "a.b.c.d"; empty when no field is filled.
  std::string Text() const;
  void SetText(const std::string& dotted);
  bool AllFieldsFilled() const;
  // The first empty field (or the first field) gets the focus.
  void FocusFirstEmpty();
  QLineEdit* Field(int index) const { return fields_[static_cast<size_t>(index)]; }

 private:
  std::array<QLineEdit*, 4> fields_{};
};

}  // namespace lintrova::discovery
