// Stand-in mapping until the drive table lands: every DOS path is taken as a
// host path with its backslashes turned round.
#include "platform/dos/dos_path.h"

std::string dos_to_host(const char *dos_path)
{
    std::string host = dos_path;
    for (char &c : host)
        if (c == '\\')
            c = '/';
    return host;
}
