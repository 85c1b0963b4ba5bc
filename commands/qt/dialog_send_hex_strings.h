// The modeless "Send Hex Strings" window: a string with %NN escapes, typed
// or picked from the five most recent, sent with Send. The logic is
// HexStrings'; this window shows it. Closing it (Close, Escape, the title
// bar) stores the list.
#pragma once

#include <QDialog>

#include "commands/hex_strings.h"

class QPushButton;

namespace lintrova {

class CComboBoxCus;

class CDialogSendHexStrings : public QDialog {
  Q_OBJECT

 public:
  CDialogSendHexStrings(ProfileStore& profile, CommandEntry& entry, const ConnectionState& state, UserPrompt& prompt,
                        QWidget* parent = nullptr);
  ~CDialogSendHexStrings() override;

  void Send();
  void done(int result) override;

  CComboBoxCus* combo() const { return combo_; }
  QPushButton* sendButton() const { return send_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowList();

  HexStrings model_;
  UserPrompt& prompt_;  // shows what the model returns
  CComboBoxCus* combo_;
  QPushButton* send_;
  bool closed_ = false;
};

}  // namespace lintrova
