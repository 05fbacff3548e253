// Build-time tool: writes an icon of a program's resource table as PNG files
// at every desktop size, into the hicolor layout of an icon theme
// (DIR/NxN/apps/PROGRAM.png), for the desktop entry that installs with the
// program. Linked with one program's resources; the pictures are the ones
// the window layer shows, scaled the same way.
// "render_icon NAME PROGRAM DIR"
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/win/gdi/gdi_internal.h"
#include "platform/win/gdi/png_writer.h"
#include "platform/win/user/user_internal.h"

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_icon NAME PROGRAM DIR\n");
        return 2;
    }
    HINSTANCE previous = 0;
    HICON icon = LoadIcon(instance_new(&module_resources, &previous)->handle, argv[1]);
    if (!icon) {
        std::fprintf(stderr, "render_icon: no icon %s\n", argv[1]);
        return 1;
    }
    for (int size : gdi::icon_sizes) {
        std::string dir = std::string(argv[3]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        std::string file = dir + "/" + argv[2] + ".png";
        if (error || !gdi::png_write_argb(file.c_str(), size, size, gdi::icon_argb(icon, size).data())) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
