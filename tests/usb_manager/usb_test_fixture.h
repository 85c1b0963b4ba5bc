// The connection stack with its USB connection, whose component is the
// test component registered in the profile under the contract's program
// identifiers, and a control object of that component for the test's script.
#pragma once

#include <memory>

#include "connections/usb_connection.h"
#include "platform/component_host.h"
#include "tests/support/connection_fixture.h"

namespace lintrova::testing {

class UsbFixture : public ConnectionFixture {
 protected:
  UsbFixture() {
    std::string reason;
    EXPECT_EQ(RegisterComponent(profile_, USB_TEST_COMPONENT, &reason), LINTROVA_COMPONENT_REGISTER_OK) << reason;
    control_ = CreateComponentFrom(USB_TEST_COMPONENT, "TESTUSB.Control.1", &reason);
    EXPECT_TRUE(control_) << reason;
    Control(0);
    Control(1, {"0\tModel X 4A21\n1\tModel Y 77\n"});
    parameters_.type = CommType::Usb;
  }
  // The stack goes before the test component's control object.
  ~UsbFixture() override { stack_.reset(); }

  std::string Control(int id, const std::vector<std::string>& arguments = {}) {
    const auto result = control_->Invoke(id, arguments);
    EXPECT_TRUE(result.Ok()) << "control " << id << ": " << result.value.value_or("");
    return result.value.value_or("");
  }
  void ConnectTo(int device) {
    parameters_.usbDevice = device;
    manager_->Connect(4);
    ASSERT_TRUE(manager_->state().connectionMade) << status_.Status();
  }
  bool PromptSaid(const std::string& start) const {
    for (const auto& m : errors_.Errors())
      if (m.text.rfind(start, 0) == 0) return true;
    return false;
  }

  std::unique_ptr<ComponentObject> control_;
  UsbConnection* usb_ = &stack_->usb();
};

}  // namespace lintrova::testing
