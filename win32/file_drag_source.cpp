/*
 * Offers a list of file paths to whatever window the mouse is over, through OLE's drag loop.
 * DragFilesOut creates a data object holding the paths and a drop source, then hands both to
 * DoDragDrop, which blocks until the drag ends. Meanwhile the loop asks the source whether to go
 * on, and a target asks the data object for its one format, CF_HDROP in global memory. Both
 * objects take their reference counting from ComObject.
 */
#include "win32/file_drag_source.h"

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstring>

namespace tarnwick {

namespace {

// A drop of files: the DROPFILES header, then the wide names, each ended by a NUL, and one
// more NUL after the last.
HGLOBAL DropFilesBlock(const std::vector<std::wstring>& paths) {
    // Starts at 1 for the closing NUL. For "C:\a" and "C:\bc" the count is 1 + 5 + 6 = 12
    // characters, so 24 bytes follow the header.
    std::size_t characters = 1;
    for (const std::wstring& path : paths) characters += path.size() + 1;
    const std::size_t bytes = sizeof(DROPFILES) + characters * sizeof(wchar_t);
    // GHND gives movable, zeroed memory: the block has to be locked to get a pointer, and the
    // header fields not set below stay zero.
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    if (block == nullptr) return nullptr;
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    // The byte offset from the start of the block to the first name.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
    for (const std::wstring& path : paths) {
        std::memcpy(names, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        names += path.size() + 1;
    }
    *names = L'\0';
    GlobalUnlock(block);
    return block;
}

bool IsDropOfFiles(const FORMATETC& format) {
    // tymed is a set of flags, and a caller may accept several media at once, so the bit is tested
    // rather than the whole value compared.
    return format.cfFormat == CF_HDROP && (format.tymed & TYMED_HGLOBAL) != 0 && format.dwAspect == DVASPECT_CONTENT;
}

// The counting of references and the asking for interfaces of a COM object of one interface,
// which deletes itself when the last reference goes.
template <class Interface, const IID& kInterfaceId>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, kInterfaceId)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local because references_ is gone once the object has deleted itself.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Protected, so that outside code can end an object only through Release; virtual, so that
    // delete this reaches the derived class.
    virtual ~ComObject() = default;

private:
    // The creator holds the first reference and must release it.
    ULONG references_ = 1;
};

class FilesDataObject final : public ComObject<IDataObject, IID_IDataObject> {
public:
    explicit FilesDataObject(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        if (!IsDropOfFiles(*format)) return DV_E_FORMATETC;
        // Each request gets a block of its own. With pUnkForRelease null, the receiver owns the
        // block and frees it.
        HGLOBAL block = DropFilesBlock(paths_);
        if (block == nullptr) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format != nullptr && IsDropOfFiles(*format) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // The interface's contract wants ptd null even when the call fails, so that the caller
        // doesn't try to free a stray pointer.
        if (out != nullptr) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (formats == nullptr) return E_POINTER;
        // Only formats to read are listed, in keeping with SetData, which takes nothing.
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC drop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &drop, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ~FilesDataObject() override = default;

    std::vector<std::wstring> paths_;
};

// Follows the mouse: the drop comes when the left button is let go, Escape cancels.
class FilesDropSource final : public ComObject<IDropSource, IID_IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override {
        // Tested first, so Escape cancels even if the button is let go at the same moment. S_OK
        // keeps the drag going.
        if (escapePressed) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ~FilesDropSource() override = default;
};

}  // namespace

bool DragFilesOut(const std::vector<std::wstring>& paths) {
    if (paths.empty()) return false;
    auto* data = new FilesDataObject(paths);
    auto* source = new FilesDropSource;
    DWORD effect = DROPEFFECT_NONE;
    // A copy only: the loose files stay in the work folder.
    const HRESULT dragged = DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
    // Gives up the creator's references; a target that still holds the data object keeps it alive.
    source->Release();
    data->Release();
    // A drop alone isn't enough: the target must also report a copy, so a cancelled drag or a drop
    // with no effect gives false.
    return dragged == DRAGDROP_S_DROP && (effect & DROPEFFECT_COPY) != 0;
}

}  // namespace tarnwick
