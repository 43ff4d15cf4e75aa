#pragma once

class Navigator;
struct SessionServices;

// A navigator that knows the session its screens work in (the application's window): the
// module frames ask it, as they ask for the selling entry.
class ShellSessionHost {
public:
    virtual ~ShellSessionHost() = default;
    virtual const SessionServices* shellSession() const = 0;
};

// None when the navigator knows no session: nobody is signed in.
const SessionServices* shellSessionOf(Navigator& nav);
