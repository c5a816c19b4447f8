/*
 * Carries one control command to the driver this program is using and turns the result into a
 * script's success or failure. The command name is checked first, a scenario file is replaced by
 * its contents, and then the current transport decides the path: a direct call for the embedded
 * driver, or a control message over the socket for the service. Both paths end in an exit code and
 * a text, which are judged in one place.
 */
#include "simdriver/driver_script_command.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/win32/script_extensions.h"
#include "simdriver/control_commands.h"
#include "simdriver/embedded_driver.h"
#include "w32n/socket_transport.h"
#include "w32n/transport.h"
#include "w32n/wire_protocol.h"

namespace skyglass::simdriver {

bool runDriverCommand(const std::vector<std::string>& args, std::string* output,
                      std::string* error) {
    if (args.empty() || args[0] == "help") {
        *output = "driver COMMAND [ARGS]: one of";
        for (const auto& name : controlCommandNames()) *output += " " + name;
        *output += "\n";
        return true;
    }
    const auto& names = controlCommandNames();
    // Checked before a transport is asked for, so a mistyped name fails without touching the
    // driver.
    if (std::find(names.begin(), names.end(), args[0]) == names.end()) {
        *error = "driver: unknown command '" + args[0] + "'";
        return false;
    }
    std::vector<std::string> command = args;
    // A scenario file is read here, so its path means what it says to this program.
    if (command[0] == "scenario" && command.size() == 2 && command[1].rfind("--", 0) != 0) {
        std::ifstream in(command[1], std::ios::binary);
        if (!in) {
            *error = "driver scenario: cannot open " + command[1];
            return false;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command now carries the file's contents, so the service needs no access to the file
        // itself.
        command = {"scenario", "--text", text};
    }
    // Decides where requests go, as the program's first driver call would.
    std::shared_ptr<w32n::Transport> transport = w32n::currentTransport();
    int exitCode = 0;
    std::string text;
    if (transport->kind() == "embedded") {
        ControlResult result = runControlCommand(embeddedDriver(), command);
        exitCode = result.exitCode;
        text = std::move(result.text);
    } else if (auto* socket = dynamic_cast<w32n::SocketTransport*>(transport.get())) {
        w32n::wire::ControlReply reply;
        std::string why;
        // False here means no reply came back; a command the service refused still counts as a
        // reply and is judged by its exit code below.
        if (!socket->control(command, &reply, &why)) {
            *error = "driver: the service does not answer: " + why;
            return false;
        }
        exitCode = static_cast<int>(reply.exitCode);
        text = std::move(reply.text);
    } else {
        *error = "driver: this program has no driver";
        return false;
    }
    if (exitCode != 0) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        *error = "driver " + args[0] + " (exit code " + std::to_string(exitCode) + "): " + text;
        // Exit codes 1 and 2 are told apart only in this message; the caller sees false for both.
        return false;
    }
    *output = std::move(text);
    return true;
}

void registerDriverScriptCommand() {
    platform::registerScriptExtension(
        "driver", {"driver plug|unplug|state|signal|fault|restart|log|scenario|list ...   "
                   "a wlansim command on this program's driver",
                   [](const std::vector<std::string>& args, std::string* output,
                      std::string* error) { return runDriverCommand(args, output, error); }});
}

}  // namespace skyglass::simdriver
