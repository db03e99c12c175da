// A test program can start itself again as a second process, as a second run
// of the application would be: the child runs a part of its own, named in
// the environment, instead of the tests. It shares its parent's state folder.
#pragma once

#include <QByteArray>

inline constexpr char kChildRoleVariable[] = "TARVOLIN_TEST_CHILD_ROLE";

// Registers a part under a name; declared at namespace scope, so that it is
// registered before main runs.
class ChildRole {
public:
    ChildRole(const char* name, int (*run)());
};

// Runs the part named and returns its exit status; 2 when none has that name.
int RunChildRole(const QByteArray& name);
