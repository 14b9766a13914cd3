/*
 * Ties the release of Windows handles, device contexts and GDI objects to scope, so early returns
 * and exceptions release them too. UniqueHandle holds the value and calls a small deleter type for
 * it. UniqueGdiObject puts typed access on top for objects that share DeleteObject. WindowDc
 * stands apart because ReleaseDC also needs the window, and SelectGuard owns nothing but puts a
 * device context's earlier object back.
 */
#pragma once
// Move-only owners for Windows handles, device contexts and GDI objects.
#include <windows.h>

#include <utility>

namespace ui {

// Owns a value released by Deleter::operator() unless it equals Invalid.
template <typename T, typename Deleter, T Invalid = T{}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T value) : value_(value) {}
    UniqueHandle(UniqueHandle&& other) noexcept : value_(std::exchange(other.value_, Invalid)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // The source is emptied before Reset releases the old value here, so two owners never hold
        // the same handle.
        if (this != &other) Reset(std::exchange(other.value_, Invalid));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    T Get() const { return value_; }
    explicit operator bool() const { return value_ != Invalid; }
    // Gives up ownership without releasing; the caller must now release the value.
    T Release() { return std::exchange(value_, Invalid); }
    // Releases the old value before storing the new one, so the argument must not be the value
    // already held.
    void Reset(T value = Invalid) {
        if (value_ != Invalid) deleter_(value_);
        value_ = value;
    }

private:
    // An empty deleter need take no room of its own where the compiler honours the attribute.
    [[no_unique_address]] Deleter deleter_;
    T value_ = Invalid;
};

struct CloseHandleFn { void operator()(HANDLE h) const { ::CloseHandle(h); } };
struct DeleteDcFn { void operator()(HDC dc) const { ::DeleteDC(dc); } };
struct DeleteObjectFn { void operator()(HGDIOBJ o) const { ::DeleteObject(o); } };
// DestroyWindow works only on the thread that created the window, so the owner must be reset or
// destroyed there.
struct DestroyWindowFn { void operator()(HWND w) const { ::DestroyWindow(w); } };
struct DestroyMenuFn { void operator()(HMENU m) const { ::DestroyMenu(m); } };

using UniqueHandleObject = UniqueHandle<HANDLE, CloseHandleFn>;
using UniqueMemoryDc = UniqueHandle<HDC, DeleteDcFn>;
using UniqueWindow = UniqueHandle<HWND, DestroyWindowFn>;
using UniqueMenu = UniqueHandle<HMENU, DestroyMenuFn>;

// Keeps the object as a plain HGDIOBJ, so one deleter serves bitmaps, brushes, pens, fonts and
// palettes. Get casts back to the type given at construction.
template <typename T>
class UniqueGdiObject {
public:
    UniqueGdiObject() = default;
    explicit UniqueGdiObject(T object) : owner_(object) {}
    T Get() const { return static_cast<T>(owner_.Get()); }
    explicit operator bool() const { return bool(owner_); }
    void Reset(T object = nullptr) { owner_.Reset(object); }

private:
    UniqueHandle<HGDIOBJ, DeleteObjectFn> owner_;
};

using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
using UniquePen = UniqueGdiObject<HPEN>;
using UniqueFont = UniqueGdiObject<HFONT>;
using UniquePalette = UniqueGdiObject<HPALETTE>;

// A device context from GetDC or GetWindowDC, released to its window.
class WindowDc {
public:
    static WindowDc Client(HWND window) { return WindowDc(window, ::GetDC(window)); }
    static WindowDc Whole(HWND window) { return WindowDc(window, ::GetWindowDC(window)); }
    WindowDc(WindowDc&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
    WindowDc& operator=(WindowDc&&) = delete;
    WindowDc(const WindowDc&) = delete;
    // dc_ alone decides whether there is something to release: a moved-from object has none, while
    // a null window_ is valid for the screen's context.
    ~WindowDc() {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    WindowDc(HWND window, HDC dc) : window_(window), dc_(dc) {}
    HWND window_;
    HDC dc_;
};

// Selects an object into a device context for the lifetime of this guard.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    // Deselecting comes first in any clean-up, since DeleteObject fails on a pen or brush still
    // selected. Declare the guard after the object and the context, so that it is destroyed before
    // them.
    ~SelectGuard() { ::SelectObject(dc_, previous_); }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace ui
