#pragma once
// Run-time loaded shared libraries (dlopen). Only absolute paths are loaded,
// never a search path. A loaded library stays mapped until the process ends:
// Unload gives up the handle, but code that a plug-in's own threads, timers
// or static objects still run is never unmapped under them.

#include <string>

namespace plat {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();   // unloads
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    bool Load(const std::string& absolutePath);   // false (with Error()) when missing or refused
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }
    void* Symbol(const char* name) const;          // nullptr when absent
    template <typename F> F Function(const char* name) const { return reinterpret_cast<F>(Symbol(name)); }
    const std::string& Error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace plat
