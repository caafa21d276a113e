/*
 * Wraps a dlopen handle that one object owns at a time: Load releases the previous library first,
 * and moving leaves the source with a null handle, so its destructor closes nothing. A failed Load
 * leaves no library loaded and the cause in error_.
 */
#include "platform/DynamicLibrary.h"

#include "platform/Files.h"

#include <utility>

#include <dlfcn.h>
#include <sys/stat.h>

namespace plat {

DynamicLibrary::~DynamicLibrary() { Unload(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool DynamicLibrary::Load(const std::string& absolutePath) {
    Unload();
    error_.clear();
    // Never let the loader search: a bare or relative name could pick up
    // a library from the current folder or the library path.
    if (!IsAbsolutePath(absolutePath)) {
        error_ = "refused to load a library by relative path: " + absolutePath;
        return false;
    }
    if (!FileExists(absolutePath)) {
        error_ = "library not found: " + absolutePath;
        return false;
    }
    // RTLD_NOW resolves undefined functions here, so a library with a missing dependency fails in
    // Load and not at its first call; RTLD_LOCAL keeps its symbols from later loaded libraries.
    handle_ = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        // dlerror clears its message when read, so it is called once and the pointer kept.
        const char* why = ::dlerror();
        error_ = std::string("cannot load ") + absolutePath + ": " + (why ? why : "unknown error");
        return false;
    }
    return true;
}

void DynamicLibrary::Unload() {
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr) return nullptr;
    return ::dlsym(handle_, name);
}

} // namespace plat
