// Case-insensitive name indexes of a few recently used host directories.
#include "platform/dos/name_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <unordered_map>

namespace {

struct directory_index {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {};
    // Folded name to the first host name, in byte order, that folds to it.
    std::unordered_map<std::string, std::string> names;
};

// Few directories are in use at once: both panes and the output's.
constexpr size_t MOST_DIRECTORIES = 16;
std::map<std::string, directory_index> indexes;

std::string folded(const std::string &name)
{
    std::string out = name;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return out;
}

void add_name(directory_index &index, const std::string &name)
{
    auto [place, added] = index.names.emplace(folded(name), name);
    if (!added && name < place->second)
        place->second = name;
}

int same_state(const directory_index &index, const struct stat &st)
{
    return index.dev == st.st_dev && index.ino == st.st_ino && index.mtime.tv_sec == st.st_mtim.tv_sec &&
           index.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

void take_state(directory_index &index, const struct stat &st)
{
    index.dev = st.st_dev;
    index.ino = st.st_ino;
    index.mtime = st.st_mtim;
}

// The index of dir as it is now, read afresh when it changed; null when dir
// cannot be read.
directory_index *current_index(const std::string &dir)
{
    struct stat st;
    if (stat(dir.c_str(), &st) != 0)
        return nullptr;
    auto found = indexes.find(dir);
    if (found != indexes.end() && same_state(found->second, st))
        return &found->second;

    DIR *d = opendir(dir.c_str());
    if (!d)
        return nullptr;
    if (found == indexes.end() && indexes.size() >= MOST_DIRECTORIES)
        indexes.clear();
    directory_index &index = indexes[dir];
    index.names.clear();
    take_state(index, st);
    while (dirent *e = readdir(d))
        add_name(index, e->d_name);
    closedir(d);
    return &index;
}

} // namespace

std::string name_cache_find(const std::string &dir, const std::string &name)
{
    directory_index *index = current_index(dir.empty() ? "/" : dir);
    if (!index)
        return name;
    auto found = index->names.find(folded(name));
    return found == index->names.end() ? name : found->second;
}

void name_cache_created(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return;
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    auto found = indexes.find(dir);
    if (found == indexes.end())
        return;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) {
        indexes.erase(found);
        return;
    }
    add_name(found->second, path.substr(slash + 1));
    take_state(found->second, st);
}
