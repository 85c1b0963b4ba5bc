/*
 * Two flags kept across paints make each branch one-shot: dialogDone_ lets the dialog actions fire
 * on the first unsuppressed paint only, and connectAsked_ is set once a connection type is chosen.
 */
#include "app/startup_connection.h"

namespace lintrova {

StartupActions StartupConnection::OnPaint(const StartupState& state) {
  StartupActions actions;
  if (!state.dialogSuppressed) {
    if (dialogDone_) return actions;
    dialogDone_ = true;
    actions.clearStatusAndTitle = true;
    actions.postConnectionSetup = !state.noPopup;
    actions.blackText = state.noColour;
    actions.insertCarriageReturns = state.noRecords;
    return actions;
  }
  if (connectAsked_ || state.connectionOpen) return actions;
  if (state.commandLineConnection) {
    actions.connectType = state.commandLineType;
  } else if (state.connectStartup) {
    actions.connectType = state.storedCommType;
  }
  connectAsked_ = actions.connectType.has_value();
  return actions;
}

}  // namespace lintrova
