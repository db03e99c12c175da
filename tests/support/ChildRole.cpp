/*
 * Maps names to functions that a child process can run by name.
 */
#include "ChildRole.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// A function-local static, so the map exists whichever file's registration runs first before main.
std::map<std::string, int (*)()>& Roles() {
    static std::map<std::string, int (*)()> roles;
    return roles;
}

}  // namespace

ChildRole::ChildRole(const char* name, int (*run)()) { Roles()[name] = run; }

int RunChildRole(const QByteArray& name) {
    const auto role = Roles().find(name.toStdString());
    if (role == Roles().end()) {
        std::fprintf(stderr, "no part named %s in this test program\n", name.constData());
        return 2;
    }
    return role->second();
}
