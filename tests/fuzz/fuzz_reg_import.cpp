// .reg files are outside input: the reader must take or refuse any text without crashing,
// and what it takes must come back the same through export and a second read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/reg_file.h"

using namespace skyglass::platform;
using namespace skyglass::platform::regfile;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Folds only ASCII letters, 'a' (97) to 'A' (65); other bytes must match exactly, whatever the
// locale.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// Gives the one spelling used for comparing keys: root "R" with names "A" and "B" becomes R\A\B,
// and a root without names stays as it is.
std::string joinPath(const RegOp& op) {
    std::string path = op.root;
    for (const std::string& name : op.names) path += "\\" + name;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<RegOp> ops;
    RegParseError error;
    if (!parseRegText(text, &ops, &error)) {
        // A refusal must leave no operations behind, so a caller can't apply half a file.
        Check(ops.empty());
        Check(error.line >= 1);
        Check(!error.message.empty());
        return 0;
    }

    // What a store would hold after the set and delete operations of the keys written.
    std::vector<RegTreeKey> keys;
    // Replays the operations into `keys`. Value operations belong to the latest CreateKey, and a
    // key opened twice gets two entries, which the export must keep apart and in order.
    for (const RegOp& op : ops) {
        Check(!op.root.empty());
        for (const std::string& name : op.names) Check(!name.empty() && name.size() <= 255);
        switch (op.kind) {
            case RegOpKind::CreateKey:
                keys.push_back(RegTreeKey{joinPath(op), {}});
                break;
            case RegOpKind::DeleteKey:
                // Deleting a key is only checked, not replayed, and it must name something below
                // the root.
                Check(!op.names.empty());
                break;
            case RegOpKind::SetValue:
            case RegOpKind::DeleteValue: {
                // Guards keys.back(): the reader may not give a value operation before some key
                // has been opened.
                Check(!keys.empty());
                auto& values = keys.back().values;
                auto it = values.begin();
                while (it != values.end() && !equalNoCase(it->name, op.valueName)) ++it;
                if (op.kind == RegOpKind::DeleteValue) {
                    // Deleting a value that was never set is accepted and changes nothing.
                    if (it != values.end()) values.erase(it);
                } else if (it != values.end()) {
                    // A repeated name replaces type and data in place, so the first spelling and
                    // position remain and the export has the value once.
                    it->type = op.type;
                    it->data = op.data;
                } else {
                    values.push_back(RegStoredValue{op.valueName, op.type, op.data});
                }
                if (op.kind == RegOpKind::SetValue && op.type == 4) Check(op.data.size() == 4);
                break;
            }
        }
    }

    std::string exported, why;
    if (!formatRegText(keys, &exported, &why)) return 0;  // a name with a line break
    std::vector<RegOp> again;
    Check(parseRegText(exported, &again, &error));
    // `at` walks the flat list read back: each key takes one CreateKey and then one SetValue per
    // value, so a key with two values uses three operations.
    std::size_t at = 0;
    for (const RegTreeKey& key : keys) {
        Check(at < again.size() && again[at].kind == RegOpKind::CreateKey);
        Check(joinPath(again[at]) == key.path);
        ++at;
        for (const RegStoredValue& value : key.values) {
            Check(at < again.size() && again[at].kind == RegOpKind::SetValue);
            Check(again[at].valueName == value.name);
            Check(again[at].type == value.type);
            Check(again[at].data == value.data);
            ++at;
        }
    }
    // The second read must hold nothing beyond what was exported.
    Check(at == again.size());
    return 0;
}
