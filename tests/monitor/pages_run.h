#pragma once
// A monitor run with the main dialog open, for the Configuration and Security pages:
// helpers to show a page, act on its controls as a person, and read what reached the
// simulated driver and the registry.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "monitor/config_page.h"
#include "monitor/security_page.h"
#include "platform/win32/registry.h"
#include "platform/windowing/person_input.h"
#include "tests/monitor/monitor_run.h"

namespace monitor_test {

using skyglass::platform::ControlDescription;
using skyglass::simdriver::AdapterSetup;
using skyglass::simdriver::Scenario;

struct RegValue {
    DWORD type = 0;
    std::string text;  // REG_SZ: the string; REG_DWORD: the number in decimal
};

class PagesRun : public MonitorRun {
  public:
    // The built-in scenario with its adapter changed by `edit`.
    static Scenario AdapterScenario(const std::function<void(AdapterSetup&)>& edit) {
        Scenario s = Scenario::builtIn();
        edit(s.adapters.front());
        return s;
    }
    static skyglass::simdriver::WepKey Key(std::initializer_list<std::uint8_t> bytes) {
        skyglass::simdriver::WepKey key{};
        std::size_t i = 0;
        for (auto b : bytes) key[i++] = b;
        return key;
    }

  protected:
    // Starts the monitor and opens the main dialog on its Status page.
    bool open(WindowsVersion version = WindowsVersion::Win2000,
              const Scenario& scenario = Scenario::builtIn()) {
        if (!start(version, scenario)) return false;
        ui->advance(2 * kTick + kTick / 2);
        if (icons().empty() || !ui->trayDoubleClick()) return false;
        return dialogOpen();
    }

    // A control of the page shown, or of the dialog itself for the dialog's own ids (the
    // Status page's link field is 1003 too, like the tab strip).
    HWND ctl(int id) const {
        if (id == IDC_PAGE_TAB || id == IDC_APPLY || id == IDC_OK_BUTTON)
            return ui->control(ui->activeDialog(), id);
        return ui->control(id);
    }
    std::string text(int id) const { return ui->text(ctl(id)); }
    ControlDescription describe(int id) const { return ui->describe(ctl(id)); }
    bool enabled(int id) const { return ui->enabled(ctl(id)); }
    bool checked(int id) const { return describe(id).checked == 1; }
    int selection(int id) const { return describe(id).selection; }
    int currentPage() const {
        return read([] { return g_pMainDialog->m_nCurrentPage; });
    }
    int selectedTab() const { return selection(IDC_PAGE_TAB); }
    bool applyEnabled() const { return enabled(IDC_APPLY); }

    // A person picks tab `index`.
    bool showPage(int index) { return ui->pick(ctl(IDC_PAGE_TAB), index); }
    bool pick(int id, int entry) { return ui->pick(ctl(id), entry); }
    bool click(int id) { return ui->click(ctl(id)); }
    bool apply() { return click(IDC_APPLY); }

    // A person selects the whole text of box `id` and types `text` over it ("" empties
    // it with Backspace).
    bool retype(int id, const std::string& text) {
        HWND box = ctl(id);
        skyglass::platform::PersonAction select;
        select.kind = skyglass::platform::PersonActionKind::Custom;
        select.text = "select";
        select.index = 0;
        select.value = -1;
        if (!ui->act(box, select)) return false;
        if (text.empty()) return ui->key(VK_BACK);
        return ui->type(text);
    }
    std::pair<int, int> selectionOf(int id) const {
        std::pair<int, int> sel{-1, -1};
        HWND box = ctl(id);
        ui->onUiThread([&] {
            if (const auto* s = skyglass::platform::editState(box)) sel = {s->selStart, s->selEnd};
        });
        return sel;
    }
    bool hasFocus(int id) const { return ui->focus() == ctl(id); }

    std::vector<std::string> keyTexts() const {
        std::vector<std::string> out;
        for (int id : {IDC_SEC_KEY1, IDC_SEC_KEY2, IDC_SEC_KEY3, IDC_SEC_KEY4})
            out.push_back(text(id));
        return out;
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& box : ui->messageBoxes()) out.push_back(box.text);
        return out;
    }

    skyglass::simdriver::AdapterStatus sim() { return *driver().status(kAdapter); }
    DeviceConfigRecord simConfig() {
        DeviceConfigRecord record;
        const auto bytes = sim().config;
        for (std::size_t i = 0; i < bytes.size() && i < record.size(); ++i)
            record.data()[i] = bytes[i];
        return record;
    }

    // The driver's parameter key of the current adapter, as the monitor builds it.
    std::string keyPath() const {
        return read([] {
            g_pMainDialog->BuildDriverKeyPath();
            return g_pMainDialog->m_szDriverKeyPath;
        });
    }
    static std::optional<RegValue> regValue(const std::string& path, const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS)
            return std::nullopt;
        DWORD type = 0;
        BYTE data[512] = {};
        DWORD size = sizeof data;
        const LONG rc = RegQueryValueExA(key, name, nullptr, &type, data, &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return std::nullopt;
        RegValue v;
        v.type = type;
        if (type == REG_DWORD)
            v.text = std::to_string(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24);
        else
            v.text = reinterpret_cast<const char*>(data);
        return v;
    }
    std::optional<RegValue> param(const char* name) const { return regValue(keyPath(), name); }
    // The default value of the mirror subkey Ndi\params\<name>.
    std::optional<RegValue> mirror(const char* name) const {
        return regValue(keyPath() + "\\Ndi\\params\\" + name, nullptr);
    }
    void deleteParam(const char* name) const {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath().c_str(), 0, KEY_ALL_ACCESS, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, name);
            RegCloseKey(key);
        }
    }
    void setParamText(const char* name, const std::string& text) const {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath().c_str(), 0, KEY_ALL_ACCESS, &key) ==
            ERROR_SUCCESS) {
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1));
            RegCloseKey(key);
        }
    }

    // Makes the next `times` requests of `oid` fail.
    void failNext(DWORD oid, int times = -1) {
        skyglass::simdriver::Fault fault;
        fault.kind = skyglass::simdriver::Fault::Kind::kFail;
        fault.oid = oid;
        fault.remaining = times;
        driver().addFault(kAdapter, fault);
    }
};

}  // namespace monitor_test
