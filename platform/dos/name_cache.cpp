// Case-insensitive name indexes of a few recently used host directories,
// small enough for a directory of tens of thousands of pieces. Most of its
// names are in one case, all lower or all upper: such a name is kept only as
// a 30-bit tag of its folded form and the case it is in, and given back by
// rebuilding it from the name looked up, checked against the directory (two
// names may share a tag; then the directory is read for the one asked). A
// name in mixed case is kept whole, in one block of names. A tag met in two
// spellings (two names that differ only in case, or two names that share a
// tag) is marked, and a look-up of it reads the directory to count.
#include "platform/dos/name_cache.h"

#include "platform/common/name_block.h"
#include "platform/dos/dos_dir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// The case a whole name is in.
constexpr uint32_t IN_LOWER = 1, IN_UPPER = 2;

struct directory_index {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {};
    // Open addressing, 0 for a free slot. cased holds tag << 2 | IN_LOWER or
    // IN_UPPER, the case of the name that folds to tag.
    std::vector<uint32_t> cased;
    uint32_t cased_used = 0;
    // mixed holds 1 + the offset in names of the mixed-case name of each
    // folded name.
    std::vector<uint32_t> mixed;
    uint32_t mixed_used = 0;
    std::string names; // the mixed-case names, each ended by a zero byte
    // Tags met in more than one spelling: found by reading the directory.
    std::unordered_set<uint32_t> several;
};

// Few directories are in use at once: both panes and the output's.
constexpr size_t MOST_DIRECTORIES = 16;
constexpr uint32_t FIRST_SLOTS = 64;
std::map<std::string, directory_index> indexes;
// The recovery code's workers open pieces too, and a piece that is missing
// is looked for in another spelling: one look-up at a time.
std::mutex indexes_lock;

// name with its ASCII letters from first to last put in the other case.
std::string recased(const std::string &name, char first, char last)
{
    std::string out = name;
    for (char &c : out)
        if (c >= first && c <= last)
            c = (char)(c ^ 0x20);
    return out;
}

std::string folded(const std::string &name)
{
    return recased(name, 'A', 'Z');
}

std::string upper(const std::string &name)
{
    return recased(name, 'a', 'z');
}

// FNV-1a of the name with its ASCII letters folded; its top 30 bits are the
// tag, which also picks the slot, so a table grows without the names.
uint32_t tag_of(std::string_view name)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : name) {
        hash ^= (unsigned char)ascii_lower(c);
        hash *= 0x100000001b3ull;
    }
    return (uint32_t)(hash >> 34);
}

// IN_LOWER for a name with no upper-case letter, IN_UPPER for one with no
// lower-case letter, else 0 (mixed case).
uint32_t case_of(std::string_view name)
{
    bool lower = false, upper_case = false;
    for (unsigned char c : name) {
        lower = lower || (c >= 'a' && c <= 'z');
        upper_case = upper_case || (c >= 'A' && c <= 'Z');
    }
    return !upper_case ? IN_LOWER : !lower ? IN_UPPER : 0;
}

// The slot of tag in table: the one holding it (as found by same), else the
// free one where it goes.
template <typename Same> size_t slot_of(const std::vector<uint32_t> &table, uint32_t tag, Same same)
{
    size_t mask = table.size() - 1;
    size_t i = tag & mask;
    while (table[i] && !same(table[i]))
        i = (i + 1) & mask;
    return i;
}

// Makes room for one more entry, keeping a quarter of the slots free.
template <typename TagOf> void make_room(std::vector<uint32_t> &table, uint32_t used, TagOf tag_of_entry)
{
    if (!table.empty() && (size_t)(used + 1) * 4 <= table.size() * 3)
        return;
    std::vector<uint32_t> old;
    old.swap(table);
    table.assign(old.empty() ? FIRST_SLOTS : old.size() * 2, 0);
    for (uint32_t entry : old)
        if (entry)
            table[slot_of(table, tag_of_entry(entry), [](uint32_t) { return false; })] = entry;
}

const char *mixed_name(const directory_index &index, uint32_t entry)
{
    return index.names.c_str() + (entry - 1);
}

size_t mixed_slot(const directory_index &index, const std::string &folded_name)
{
    return slot_of(index.mixed, tag_of(folded_name),
                   [&](uint32_t entry) { return folded(mixed_name(index, entry)) == folded_name; });
}

size_t cased_slot(const directory_index &index, uint32_t tag)
{
    return slot_of(index.cased, tag, [tag](uint32_t entry) { return entry >> 2 == tag; });
}

// 1 when a mixed-case name of the index has this tag.
int mixed_has_tag(const directory_index &index, uint32_t tag)
{
    if (index.mixed.empty())
        return 0;
    size_t i = slot_of(index.mixed, tag,
                       [&](uint32_t entry) { return tag_of(folded(mixed_name(index, entry))) == tag; });
    return index.mixed[i] != 0;
}

void add_mixed(directory_index &index, const std::string &name, const std::string &folded_name, uint32_t tag)
{
    make_room(index.mixed, index.mixed_used,
              [&index](uint32_t entry) { return tag_of(folded(mixed_name(index, entry))); });
    size_t i = mixed_slot(index, folded_name);
    if (index.mixed[i]) {
        if (name != mixed_name(index, index.mixed[i]))
            index.several.insert(tag);
        return;
    }
    index.mixed_used++;
    index.mixed[i] = (uint32_t)index.names.size() + 1;
    index.names += name;
    index.names += '\0';
}

// Adds a name; one already there (a file made again) changes nothing. A
// folder of a hundred thousand pieces is indexed at once: a name in one case
// is tagged and classed without a copy.
void add_name(directory_index &index, std::string_view name)
{
    uint32_t tag = tag_of(name);
    if (!index.several.empty() && index.several.count(tag))
        return;
    uint32_t form = case_of(name);
    uint32_t cased = index.cased.empty() ? 0 : index.cased[cased_slot(index, tag)];
    if (!form) {
        if (cased)
            index.several.insert(tag);
        else
            add_mixed(index, std::string(name), folded(std::string(name)), tag);
        return;
    }
    // A name of one case and the same tag in the other case, or in mixed
    // case, may be the same name in two spellings.
    if ((cased && (cased & 3) != form) || mixed_has_tag(index, tag)) {
        index.several.insert(tag);
        return;
    }
    if (cased)
        return;
    make_room(index.cased, index.cased_used, [](uint32_t entry) { return entry >> 2; });
    index.cased[cased_slot(index, tag)] = tag << 2 | form;
    index.cased_used++;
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

// The index of dir as it is now (st its status), read afresh when it
// changed; null when dir cannot be read.
directory_index *current_index(const std::string &dir, const struct stat &st)
{
    auto found = indexes.find(dir);
    if (found != indexes.end() && same_state(found->second, st))
        return &found->second;

    // A folder a pane lists is read once: the index takes the listing's names.
    const NameBlock *listed = dos_dir_names(dir, st);
    DIR *d = listed ? nullptr : opendir(dir.c_str());
    if (!listed && !d)
        return nullptr;
    if (found == indexes.end() && indexes.size() >= MOST_DIRECTORIES)
        indexes.clear();
    directory_index &index = indexes[dir];
    index = directory_index();
    take_state(index, st);
    if (listed) {
        for (size_t i = 0; i < listed->size(); i++)
            add_name(index, (*listed)[i]);
        return &index;
    }
    while (dirent *e = readdir(d))
        add_name(index, e->d_name);
    closedir(d);
    return &index;
}

std::string in_dir(const std::string &dir, const std::string &name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The one name in dir that folds to folded_name, read from the directory
// itself; name when there is none or more than one.
std::string read_for(const std::string &dir, const std::string &folded_name, const std::string &name)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return name;
    std::string found;
    int matches = 0;
    while (dirent *e = readdir(d))
        if (folded(e->d_name) == folded_name && matches++ == 0)
            found = e->d_name;
    closedir(d);
    return matches == 1 ? found : name;
}

// The name rebuilt in the case its tag says, when the directory holds it;
// else the directory's answer.
std::string checked(const std::string &dir, const std::string &candidate, const std::string &folded_name,
                    const std::string &name)
{
    struct stat st;
    if (lstat(in_dir(dir, candidate).c_str(), &st) == 0)
        return candidate;
    return read_for(dir, folded_name, name);
}

} // namespace

std::string name_cache_find(const std::string &dir, const std::string &name)
{
    const std::lock_guard<std::mutex> hold(indexes_lock);
    std::string where = dir.empty() ? "/" : dir;
    // A folder a pane lists is answered from its listing, which is sorted
    // without regard to case.
    struct stat st;
    if (stat(where.c_str(), &st) != 0)
        return name;
    std::string found;
    int spellings = dos_dir_spellings(where, st, name, &found);
    if (spellings >= 0)
        return spellings == 1 ? found : name;
    directory_index *index = current_index(where, st);
    if (!index)
        return name;
    std::string folded_name = folded(name);
    uint32_t tag = tag_of(folded_name);
    if (index->several.count(tag))
        return read_for(where, folded_name, name);
    uint32_t cased = index->cased.empty() ? 0 : index->cased[cased_slot(*index, tag)];
    if (cased & IN_UPPER)
        return checked(where, upper(name), folded_name, name);
    if (cased & IN_LOWER)
        return checked(where, folded_name, folded_name, name);
    uint32_t mixed = index->mixed.empty() ? 0 : index->mixed[mixed_slot(*index, folded_name)];
    if (mixed)
        return mixed_name(*index, mixed);
    return name;
}

void name_cache_created(const std::string &path)
{
    const std::lock_guard<std::mutex> hold(indexes_lock);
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
