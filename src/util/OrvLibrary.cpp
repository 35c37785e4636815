#include "util/OrvLibrary.h"

#include <dlfcn.h>

COrvLibrary::COrvLibrary(const char* name) : m_handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
    if (m_handle == nullptr) {
        const char* why = dlerror();
        m_failure = why != nullptr ? why : name;
    }
}

void* COrvLibrary::Symbol(const char* name) {
    if (m_handle == nullptr) return nullptr;
    dlerror();
    void* symbol = dlsym(m_handle, name);
    if (symbol == nullptr) {
        const char* why = dlerror();
        m_failure = why != nullptr ? why : name;
    }
    return symbol;
}
