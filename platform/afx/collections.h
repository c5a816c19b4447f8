/*
 * Provides ordered lists whose POSITION is the address of the stored element. std::list keeps
 * elements in place while others come and go, which is what keeps those addresses usable. Turning
 * a position back into an iterator takes a scan from the head, so calls that accept a position
 * cost time in proportion to the list length. Null stands for no position, both at the end of a
 * walk and when a search fails.
 */
#pragma once
// The framework's pointer and string lists, as the programs use them: ordered lists with
// positions that stay valid while their element is in the list.

#include <iterator>
#include <list>

#include "platform/afx/cstring.h"
#include "platform/object/cobject.h"

// An empty tag type: it gives positions a pointer type of their own and is not meant to be
// dereferenced.
struct __POSITION {};
using POSITION = __POSITION*;

template <class T>
class CTypedList : public CObject {
  public:
    CTypedList() = default;
    ~CTypedList() override = default;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }

    POSITION AddTail(const T& item) {
        m_items.push_back(item);
        return toPos(std::prev(m_items.end()));
    }
    POSITION AddHead(const T& item) {
        m_items.push_front(item);
        return toPos(m_items.begin());
    }
    // The list must not be empty. The value is copied out before the node is freed, so the result
    // outlives the element.
    T RemoveHead() {
        T v = m_items.front();
        m_items.pop_front();
        return v;
    }
    T RemoveTail() {
        T v = m_items.back();
        m_items.pop_back();
        return v;
    }
    void RemoveAll() { m_items.clear(); }
    // pos must belong to this list; an unknown one maps to end(), which must not be erased.
    void RemoveAt(POSITION pos) { m_items.erase(toIt(pos)); }
    T& GetHead() { return m_items.front(); }
    T& GetTail() { return m_items.back(); }
    POSITION GetHeadPosition() const { return m_items.empty() ? nullptr : toPos(m_items.begin()); }
    POSITION GetTailPosition() const {
        return m_items.empty() ? nullptr : toPos(std::prev(m_items.end()));
    }
    // The element at pos; pos moves to the next one (null after the last).
    T& GetNext(POSITION& pos) const {
        auto it = toIt(pos);
        T& v = const_cast<T&>(*it);
        ++it;
        // pos has moved on before the caller gets the element, so a caller that saved the old
        // position can remove that element and continue the walk.
        pos = it == m_items.end() ? nullptr : toPos(it);
        return v;
    }
    T& GetPrev(POSITION& pos) const {
        auto it = toIt(pos);
        T& v = const_cast<T&>(*it);
        pos = it == m_items.begin() ? nullptr : toPos(std::prev(it));
        return v;
    }
    T& GetAt(POSITION pos) const { return const_cast<T&>(*toIt(pos)); }
    void SetAt(POSITION pos, const T& item) { *toIt(pos) = item; }
    POSITION InsertAfter(POSITION pos, const T& item) {
        return toPos(m_items.insert(std::next(toIt(pos)), item));
    }
    POSITION InsertBefore(POSITION pos, const T& item) {
        return toPos(m_items.insert(toIt(pos), item));
    }
    POSITION Find(const T& item, POSITION after = nullptr) const {
        // The search starts behind `after`, so passing the last hit finds the next one. In A, B,
        // A, Find(A) gives the first element and Find(A, first) gives the third.
        auto it = after ? std::next(toIt(after)) : m_items.begin();
        for (; it != m_items.end(); ++it)
            if (*it == item) return toPos(it);
        return nullptr;
    }
    // The position of the index-th element, null when out of range.
    POSITION FindIndex(int index) const {
        if (index < 0 || index >= GetCount()) return nullptr;
        return toPos(std::next(m_items.begin(), index));
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

  private:
    using List = std::list<T>;
    static POSITION toPos(typename List::const_iterator it) {
        return reinterpret_cast<POSITION>(const_cast<T*>(&*it));
    }
    // An element address does not yield a list iterator by standard means, so the nodes are
    // compared one by one. Null or a foreign position ends at end().
    typename List::iterator toIt(POSITION pos) const {
        auto& items = const_cast<List&>(m_items);
        for (auto it = items.begin(); it != items.end(); ++it)
            if (reinterpret_cast<POSITION>(&*it) == pos) return it;
        return items.end();
    }
    List m_items;
};

// The pointer lists hold bare pointers: removing an entry or clearing the list does not delete the
// object it points to.
class CPtrList : public CTypedList<void*> {};
class CObList : public CTypedList<CObject*> {};
class CStringList : public CTypedList<CString> {};
