#include "connections/qt/dialog_serial_rs232.h"

#include <algorithm>

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "ui/qt/combo_box_cus.h"

namespace lintrova {
namespace {

QComboBox* MakeCombo(const std::vector<std::string>& entries, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const auto& e : entries) combo->addItem(QString::fromStdString(e));
  return combo;
}

// The selected entry: the item whose text equals the edit text (ignoring
// case), -1 when the typed text is not an entry.
int Selection(const QComboBox* combo) { return combo->findText(combo->currentText(), Qt::MatchFixedString); }

// The device paths typed into the port field, newest first (our keys).
const StoredListPlace kTypedPorts{"Recent Com Ports", "Port%d", 8};

// Each item shows the port's label and holds its name; the reason a port
// cannot be used is the item's tool tip. Paths typed before follow the
// listed ports.
void SetPorts(QComboBox* combo, const std::vector<SerialPortEntry>& ports, const std::string& selected,
              const std::vector<std::string>& typed = {}) {
  combo->clear();
  for (const auto& p : ports) {
    combo->addItem(QString::fromStdString(PortLabel(p)), QString::fromStdString(p.name));
    if (!p.note.empty()) combo->setItemData(combo->count() - 1, QString::fromStdString(p.note), Qt::ToolTipRole);
  }
  for (const auto& path : typed)
    if (combo->findData(QString::fromStdString(path)) < 0)
      combo->addItem(QString::fromStdString(path), QString::fromStdString(path));
  // The open list is as wide as its longest label.
  combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 8);
  const int listed = combo->findData(QString::fromStdString(selected));
  if (listed >= 0) combo->setCurrentIndex(listed);
  else combo->setEditText(QString::fromStdString(selected));
}

// The port name of a combo: what the field shows, where that is a port's
// label (chosen, or completed while typing) its name, else the typed name
// or device path as it stands.
std::string PortName(const QComboBox* combo) {
  const QString text = combo->currentText().trimmed();
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i) == text) return combo->itemData(i).toString().toStdString();
  return text.toStdString();
}

}  // namespace

CDialogSerialRS232::CDialogSerialRS232(UserPrompt& prompt, QWidget* parent)
    : QWidget(parent),
      prompt_(prompt),
      port_(new CComboBoxCus(this)),
      baud_(MakeCombo(BaudRateEntries(), this)),
      parity_(MakeCombo(ParityEntries(), this)),
      dataBits_(MakeCombo(DataBitsEntries(), this)),
      stopBits_(MakeCombo(StopBitsEntries(), this)),
      handshake_(MakeCombo(HandshakeEntries(), this)),
      rarura_(new QCheckBox(tr("&Rarura Mode"), this)),
      port2_(MakeCombo({}, this)),
      reconnect_(new QCheckBox(tr("Reconnect &automatically"), this)) {
  // Each field has its Alt key; the letters differ from those of the
  // set-up dialog around the page ("Co&nnect on Startup", the tabs, OK).
  auto* form = new QFormLayout(this);
  form->addRow(tr("&Com Port:"), port_);
  form->addRow(tr("&Baud Rate:"), baud_);
  form->addRow(tr("&Parity Bit:"), parity_);
  form->addRow(tr("&Data Bit:"), dataBits_);
  form->addRow(tr("&Stop Bit:"), stopBits_);
  form->addRow(tr("&Handshake:"), handshake_);
  form->addRow(rarura_);
  form->addRow(tr("Com P&ort:"), port2_);
  form->addRow(reconnect_);
  port2_->setEnabled(false);
  connect(rarura_, &QCheckBox::toggled, port2_, &QWidget::setEnabled);
}

void CDialogSerialRS232::Load(ProfileStore& store, const std::vector<SerialPortEntry>& ports) {
  ports_.clear();
  for (const auto& p : ports) ports_.push_back(p.name);
  const Rs232PageFields f = LoadRs232Page(store, ports_);
  // The port field's stored form; the items are the page's own (labels
  // holding names), so the list is not redrawn after an addition.
  port_->AttachStore(store, prompt_);
  port_->SetMRURegKey(QString::fromStdString(kTypedPorts.section));
  port_->SetMRUValueFormat(QString::fromStdString(kTypedPorts.keyFormat));
  port_->SetMaxMRUSize(kTypedPorts.maxSize);
  port_->SetAutoRefreshAfterAdd(false);
  const RecentList typed = LoadRecentList(store, kTypedPorts);
  SetPorts(port_, ports, f.port, typed.Entries());
  // Typing completes from every item, listed port or typed path.
  RecentList completion(port_->count() + 1);
  for (int i = port_->count() - 1; i >= 0; --i) completion.AddToList(port_->itemText(i).toStdString());
  port_->SetCompletionList(completion);
  SetPorts(port2_, ports, f.port2);
  baud_->setCurrentIndex(f.baud);
  if (f.customBaud > 0) baud_->setEditText(QString::number(f.customBaud));
  reconnect_->setChecked(f.autoReconnect);
  parity_->setCurrentIndex(f.parity);
  dataBits_->setCurrentIndex(f.dataBits);
  stopBits_->setCurrentIndex(f.stopBits);
  handshake_->setCurrentIndex(f.handshake);
  rarura_->setChecked(f.rarura);
  port2_->setEnabled(f.rarura);
}

Rs232PageFields CDialogSerialRS232::ReadFields() const {
  Rs232PageFields f;
  f.ports = ports_;
  f.port = PortName(port_);
  f.port2 = PortName(port2_);
  f.autoReconnect = reconnect_->isChecked();
  f.rarura = rarura_->isChecked();
  f.baud = Selection(baud_);
  f.parity = Selection(parity_);
  f.dataBits = Selection(dataBits_);
  f.stopBits = Selection(stopBits_);
  f.handshake = Selection(handshake_);
  f.baudText = baud_->currentText().toStdString();
  f.parityText = parity_->currentText().toStdString();
  f.dataBitsText = dataBits_->currentText().toStdString();
  f.stopBitsText = stopBits_->currentText().toStdString();
  f.handshakeText = handshake_->currentText().toStdString();
  return f;
}

QWidget* CDialogSerialRS232::FieldWidget(Rs232Field field) const {
  switch (field) {
    case Rs232Field::Port: return port_;
    case Rs232Field::Port2: return port2_;
    case Rs232Field::Baud: return baud_;
    case Rs232Field::Parity: return parity_;
    case Rs232Field::DataBits: return dataBits_;
    case Rs232Field::StopBits: return stopBits_;
    case Rs232Field::Handshake: return handshake_;
    case Rs232Field::None: break;
  }
  return nullptr;
}

bool CDialogSerialRS232::Store(ProfileStore& store, bool quiet) {
  Rs232PageFields f = ReadFields();
  const auto check = StoreRs232Page(f, quiet, store);
  if (check.valid) {
    // A device path typed here (not a listed port) is offered next time.
    if (std::find(ports_.begin(), ports_.end(), f.port) == ports_.end())
      port_->AddToMRU(QString::fromStdString(f.port));
    return true;
  }
  // A combo whose typed text begins an entry gets that entry selected.
  for (auto [combo, index] : {std::pair{baud_, f.baud},
                              {parity_, f.parity},
                              {dataBits_, f.dataBits},
                              {stopBits_, f.stopBits},
                              {handshake_, f.handshake}})
    if (index >= 0 && Selection(combo) < 0) combo->setCurrentIndex(index);
  if (check.message) prompt_.Show(*check.message);
  if (QWidget* w = FieldWidget(check.focus)) w->setFocus();
  return false;
}

}  // namespace lintrova
