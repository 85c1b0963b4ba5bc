/*
 * Builds the manager, telnet link, USB connection, command entry and key sender in member order,
 * then hands the link and the USB connection to the manager's hooks.
 */
#include "connections/connection_stack.h"

namespace lintrova {

ConnectionStack::ConnectionStack(const Collaborators& with, SerialTiming& timing)
    : manager_(with.parameters, {with.profile, with.traffic, with.status, with.errors, with.requests}, timing),
      telnet_(with.parameters,
              {with.profile, with.traffic, with.status, with.errors, with.password, with.requests, manager_.state()}),
      usb_(with.parameters, {with.profile, with.traffic, with.status, with.errors, with.requests, manager_.state()}),
      entry_(manager_, with.echo, with.errors, with.lastCommands),
      keys_(with.profile, entry_, manager_.state(), with.errors) {
  manager_.SetSocketLink(&telnet_);
  manager_.SetUsbLink(&usb_);
}

ConnectionStack::~ConnectionStack() {
  manager_.TearDown();
  manager_.SetSocketLink(nullptr);
  manager_.SetUsbLink(nullptr);
}

bool ConnectionStack::HandleRequest(const Request& request) {
  // The manager sees each request first, then command entry, then the keys; the first that claims
  // it ends the chain.
  return manager_.HandleRequest(request) || entry_.HandleRequest(request) || keys_.HandleRequest(request);
}

}  // namespace lintrova
