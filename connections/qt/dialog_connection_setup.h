// The modal "Communication Setup" dialog: one page per connection family,
// "Connect on Startup", OK and Cancel. Switching pages stores the page left
// and loads the page shown; OK lets the visible page check and store itself,
// and on success reloads the connection parameters from the profile.
//
// Enter inside a page starts OK quietly (a failed check shows no message but
// keeps the dialog open); Escape cancels.
#pragma once

#include <QDialog>
#include <functional>

#include "connections/connection_setup.h"
#include "connections/serial_port_list.h"

class QCheckBox;
class QTabWidget;

namespace lintrova {

class CDialogSerialRS232;
class CDialogSerialTcpip;
class CDialogSerialUSB;

// The serial ports the RS-232 page offers, as found by probing.
using PortProbe = std::function<std::vector<SerialPortEntry>()>;

class CDialogConnectionSetup : public QDialog {
  Q_OBJECT

 public:
  CDialogConnectionSetup(ConnectionSetupContext context, PortProbe probe, QWidget* parent = nullptr);

  void accept() override;

  // After OK: the kind of connection the user chose.
  CommType ChosenType() const { return app_.connection.type; }

  QTabWidget* tabs() const { return tabs_; }
  CDialogSerialRS232* rs232Page() const { return rs232_; }
  CDialogSerialTcpip* tcpipPage() const { return tcpip_; }
  QCheckBox* connectOnStartup() const { return connectOnStartup_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowPage(int index);
  bool StorePage(int index, bool quiet);
  void LoadPage(int index);
  SetupPage CurrentPage() const;

  ConnectionSetupContext app_;
  PortProbe probe_;
  QTabWidget* tabs_;
  CDialogSerialRS232* rs232_;
  CDialogSerialTcpip* tcpip_;
  CDialogSerialUSB* usb_;
  QCheckBox* connectOnStartup_;
  int shownPage_ = -1;
  bool quiet_ = false;
};

}  // namespace lintrova
