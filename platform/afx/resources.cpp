/*
 * Keeps a program's pictures, strings, dialogs and custom data in one process-wide table and
 * answers the Win32 resource calls from it. Registration copies the data into maps under a
 * normalised type and name; the free functions below turn a name into the same key and hand out
 * pointers into the stored vectors. Icons take one step more: LoadIconA keeps the handles it made
 * in a cache with its own mutex. The table's maps have no lock, so registering and clearing must
 * not overlap with lookups on other threads.
 */
#include "platform/afx/resources.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/gdi/icons.h"

namespace skyglass::platform {
namespace {

// "#123": how an id is written as a resource name.
std::string idKey(unsigned long long id) {
    std::string key = "#";
    key += std::to_string(id);
    return key;
}

// Guards iconCache(), which LoadIconA and ResourceTable::clear() share. It is not recursive, so
// nothing called while it is held may come back to either of them.
std::mutex g_iconMutex;
std::map<std::string, HICON>& iconCache() {
    static auto* map = new std::map<std::string, HICON>();
    return *map;
}

// Gives the drawing layer a way into the table: a type other than IMAGE_BITMAP is looked up as an
// icon. The return value exists so that instance() can run this once as the initialiser of a
// static.
bool installLookup() {
    gdi::setResourceImageLookup([](HINSTANCE, LPCSTR name,
                                   UINT type) -> std::span<const std::byte> {
        auto data =
            ResourceTable::instance().find(name, type == IMAGE_BITMAP ? RT_BITMAP : RT_GROUP_ICON);
        return std::as_bytes(data);
    });
    return true;
}

// A resource replaced from a file: $SKYGLASS_RESOURCE_DIR/<type>-<name> (type and name
// as registered, lower case: "gif-180", "icon-165", "bitmap-130"), so a program can be
// run on other pictures. Files above 4 MB are not taken.
std::vector<std::uint8_t> replacedOr(std::string type, std::string name,
                                     std::span<const std::uint8_t> data) {
    const char* dir = std::getenv("SKYGLASS_RESOURCE_DIR");
    if (!dir || !*dir) return {data.begin(), data.end()};
    std::string file = type + "-" + name;
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::filesystem::path path = std::filesystem::path(dir) / file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) ||
        std::filesystem::file_size(path, ec) > (4u << 20) || ec)
        return {data.begin(), data.end()};
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // The iterators read the buffer directly and leave the stream's state alone, so after a normal
    // read good() still holds. A file that could not be opened has its fail bit set and ends here
    // with the registered data.
    if (!in.good() && !in.eof()) return {data.begin(), data.end()};
    std::fprintf(stderr, "resource %s %s taken from %s\n", type.c_str(), name.c_str(),
                 path.c_str());
    return bytes;
}

}  // namespace

ResourceTable& ResourceTable::instance() {
    static ResourceTable* table = new ResourceTable();
    // Comes after the table, so a lookup through the hook finds the table made; as a static it
    // installs the hook once, on first use.
    static bool installed = installLookup();
    (void)installed;
    return *table;
}

// Brings the spellings of one name to one key: id 123, "#123" and "#0123" give "#123", and "gif"
// gives "GIF". A lone "#" or a mixed "#12a" is an ordinary name (the latter becomes "#12A"). Null
// gives "#0".
std::string ResourceTable::keyOf(LPCSTR nameOrId) {
    if (!nameOrId) return "#0";
    if (IS_INTRESOURCE(nameOrId)) return idKey(reinterpret_cast<std::uintptr_t>(nameOrId));
    std::string s = nameOrId;
    if (s.size() > 1 && s[0] == '#') {
        bool digits = true;
        for (size_t i = 1; i < s.size(); ++i)
            digits = digits && std::isdigit(static_cast<unsigned char>(s[i]));
        if (digits) return idKey(std::strtoul(s.c_str() + 1, nullptr, 10));
    }
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void ResourceTable::addDialog(UINT id, DialogTemplate dialog) {
    m_dialogs[idKey(id)] = std::move(dialog);
}

void ResourceTable::addString(UINT id, std::string text) {
    m_strings[id] = std::move(text);
}

void ResourceTable::addIcon(UINT id, std::span<const std::uint8_t> icoFile) {
    // A second registration of the same id assigns into the same map entry: handles from
    // FindResourceA then show the new bytes, but spans and pointers into the old bytes are dead.
    m_data[Key{keyOf(RT_GROUP_ICON), idKey(id)}] = replacedOr("icon", std::to_string(id), icoFile);
}

void ResourceTable::addBitmap(UINT id, std::span<const std::uint8_t> bmpFile) {
    m_data[Key{keyOf(RT_BITMAP), idKey(id)}] = replacedOr("bitmap", std::to_string(id), bmpFile);
}

void ResourceTable::addCustom(const std::string& type, UINT id,
                              std::span<const std::uint8_t> data) {
    m_data[Key{keyOf(type.c_str()), idKey(id)}] = replacedOr(type, std::to_string(id), data);
}

void ResourceTable::addCustom(const std::string& type, const std::string& name,
                              std::span<const std::uint8_t> data) {
    m_data[Key{keyOf(type.c_str()), keyOf(name.c_str())}] = replacedOr(type, name, data);
}

void ResourceTable::setVersion(VersionInfo info) {
    m_version = std::move(info);
}

void ResourceTable::clear() {
    m_data.clear();
    m_dialogs.clear();
    m_strings.clear();
    m_version.reset();
    std::lock_guard lk(g_iconMutex);
    iconCache().clear();  // the handles stay valid; new loads make new ones
}

const DialogTemplate* ResourceTable::dialog(UINT id) const {
    auto it = m_dialogs.find(idKey(id));
    return it == m_dialogs.end() ? nullptr : &it->second;
}

const DialogTemplate* ResourceTable::dialog(LPCSTR name) const {
    auto it = m_dialogs.find(keyOf(name));
    return it == m_dialogs.end() ? nullptr : &it->second;
}

std::optional<std::string> ResourceTable::string(UINT id) const {
    auto it = m_strings.find(id);
    if (it == m_strings.end()) return std::nullopt;
    return it->second;
}

std::span<const std::uint8_t> ResourceTable::icon(UINT id) const {
    return find(MAKEINTRESOURCE(static_cast<WORD>(id)), RT_GROUP_ICON);
}

std::span<const std::uint8_t> ResourceTable::bitmap(UINT id) const {
    return find(MAKEINTRESOURCE(static_cast<WORD>(id)), RT_BITMAP);
}

const std::vector<std::uint8_t>* ResourceTable::entry(LPCSTR name, LPCSTR type) const {
    std::string t = keyOf(type);
    // A request for RT_ICON ("#3") becomes RT_GROUP_ICON ("#14"), the key addIcon() stores under,
    // so both types reach the same .ico bytes.
    if (t == keyOf(RT_ICON)) t = keyOf(RT_GROUP_ICON);  // one table for icons
    auto it = m_data.find(Key{t, keyOf(name)});
    return it == m_data.end() ? nullptr : &it->second;
}

std::span<const std::uint8_t> ResourceTable::find(LPCSTR name, LPCSTR type) const {
    const auto* e = entry(name, type);
    if (!e) return {};
    return *e;
}

}  // namespace skyglass::platform

using namespace skyglass::platform;

namespace {
// HRSRC and HGLOBAL of resources point at the entry's byte vector.
const std::vector<std::uint8_t>* entryOf(HRSRC h) {
    return reinterpret_cast<const std::vector<std::uint8_t>*>(h);
}
}  // namespace

// The handle is the address of the entry's vector. Map nodes stay put while others are added, so
// it holds until clear() removes the entry.
HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
    const auto* entry = ResourceTable::instance().entry(name, type);
    return entry ? reinterpret_cast<HRSRC>(const_cast<std::vector<std::uint8_t>*>(entry)) : nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL loaded) {
    auto* v = entryOf(reinterpret_cast<HRSRC>(loaded));
    return v ? const_cast<std::uint8_t*>(v->data()) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    auto* v = entryOf(resource);
    return v ? static_cast<DWORD>(v->size()) : 0;
}

// The table owns the bytes, so there is nothing to release. FALSE is what Win32 defines as success
// for this call.
BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    auto text = ResourceTable::instance().string(id);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    // Leaves room for the terminator: with size 4, "Hello" becomes "Hel" and the result is 3. With
    // size 1 only the terminator is written.
    size_t n = std::min(text->size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text->data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    std::string key = "#0";
    if (name)
        key = IS_INTRESOURCE(name) ? idKey(reinterpret_cast<std::uintptr_t>(name))
                                   : std::string(name);
    // Held from the search until the new icon is stored, so two threads asking for one icon cannot
    // each make a handle.
    std::lock_guard lk(g_iconMutex);
    auto it = iconCache().find(key);
    if (it != iconCache().end()) return it->second;
    auto bytes = ResourceTable::instance().find(name, RT_GROUP_ICON);
    if (bytes.empty()) return nullptr;
    HICON icon = gdi::iconFromBytes(bytes.data(), bytes.size(), kSystemIconSize);
    if (!icon) return nullptr;
    gdi::setIconName(icon, gdi::resourceNameText(name));
    iconCache()[key] = icon;
    return icon;
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
    auto bytes = ResourceTable::instance().find(name, RT_BITMAP);
    return bytes.empty() ? nullptr : gdi::bitmapFromBytes(bytes.data(), bytes.size());
}

HMODULE GetModuleHandleA(LPCSTR) {
    return AfxGetInstanceHandle();
}

// A fixed non-null token. The functions here ignore their module and instance arguments, so
// nothing in them depends on its value.
HINSTANCE AfxGetInstanceHandle() {
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));
}
HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}
HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR) {
    return AfxGetInstanceHandle();
}
