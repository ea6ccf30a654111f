// COM for the kit's programs: the shell's folder browser and shell links need
// it on the thread that shows them.
//   TComStartup   joins the calling thread to a single-threaded apartment for
//                 the object's life
//
// Every kit program makes one at the top of its entry point, before any form:
//
//   int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
//       kit::TComStartup com;
//       vcl::Application->Initialize();
//       ...
//   }
#pragma once

namespace kit {

class TComStartup {
public:
    // Initialises COM on this thread (apartment-threaded, as the shell's
    // dialogs need). When the thread is already in a multi-threaded apartment
    // it stays there and nothing is undone later; the program goes on, since
    // only the folder browser and shell links would miss COM.
    TComStartup() noexcept;
    // Uninitialises COM when the constructor initialised it.
    ~TComStartup();
    TComStartup(const TComStartup&) = delete;
    TComStartup& operator=(const TComStartup&) = delete;

    // True when this object's initialisation took hold (and is undone by it).
    bool Initialized() const noexcept { return initialized_; }

private:
    bool initialized_ = false;
};

}  // namespace kit
