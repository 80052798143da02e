#pragma once

namespace orbisk::cli {

// Keeps standard error for the command's own lines. The browser engine's processes write some
// reports straight to file descriptor 2, below any logging rule (V8's report of a page that ran
// out of memory, the graphics driver's warnings). Once Keep() has run, descriptor 2 leads to
// /dev/null for them and for anything else that writes there, while std::cerr and Descriptor()
// lead to the real standard error. Before, Descriptor() is 2.
class OwnStandardError {
public:
    // Call before the engine starts its processes, which inherit descriptor 2. Should the
    // descriptors not be had, standard error is left as it is.
    static void Keep();
    static int Descriptor();
};

}  // namespace orbisk::cli
