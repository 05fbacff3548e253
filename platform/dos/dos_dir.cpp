// LB_DIR's listing of a DOS directory: DOS wildcard matching of host names,
// the DOS attributes a host file stands for, and the entries for files,
// subdirectories and drives that a list box adds.
#include "platform/dos/dos_dir.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/dos/drives.h"

namespace {

constexpr unsigned ddl_readonly = 0x0001;
constexpr unsigned ddl_hidden = 0x0002;
constexpr unsigned ddl_directory = 0x0010;
constexpr unsigned ddl_archive = 0x0020;
constexpr unsigned ddl_drives = 0x4000;
constexpr unsigned ddl_exclusive = 0x8000;

// One part (name or extension) against its pattern: '?' takes one character
// (or none at the end, as FCB matching pads with blanks), '*' the rest.
bool match_part(std::string_view pattern, std::string_view part)
{
    size_t i = 0;
    for (; i < pattern.size(); i++) {
        char p = pattern[i];
        if (p == '*')
            return true;
        if (i >= part.size()) {
            if (p != '?')
                return false;
            continue;
        }
        if (p != '?' && ascii_lower((unsigned char)p) != ascii_lower((unsigned char)part[i]))
            return false;
    }
    return i >= part.size();
}

// The names and types of a directory as last read, kept while its inode and
// modification time stay: every key typed into a name field lists the
// folder again, and a folder of a hundred thousand names is read once.
struct dir_listing {
    std::string host;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {};
    NameBlock names;                  // in the order a sorted list box shows them
    std::vector<unsigned char> types; // d_type of each name
    std::vector<uint32_t> places;     // the names that may be directories
    // This process's own changes to the folder are made to the listing too,
    // so the list shown after a join is not read again: `confirmed` when
    // the folder was seen unchanged just before the change being made.
    bool confirmed = false;
    unsigned own_changes = 0;
};
// Own changes a listing takes before it is let go and read afresh: a join
// makes two, a split one per piece.
constexpr unsigned MOST_OWN_CHANGES = 8;
// Both panes' folders, and one more.
dir_listing listings[3];
size_t next_listing = 0;

void take_early_listing(void);

// The listing of host as it is now (st its status), if one was read.
const struct dir_listing *kept_listing(const std::string &host, const struct stat &st)
{
    take_early_listing();
    for (const dir_listing &l : listings)
        if (l.host == host && l.dev == st.st_dev && l.ino == st.st_ino && l.mtime.tv_sec == st.st_mtim.tv_sec &&
            l.mtime.tv_nsec == st.st_mtim.tv_nsec)
            return &l;
    return nullptr;
}

// A name's first sixteen bytes, folded to lower case, as two numbers that
// compare as the bytes do (zeros past its end, as its terminator compares),
// and where the rest of it, folded, is kept.
struct folded_head {
    uint64_t head[2];
    uint32_t tail;
    uint32_t index;
};

// The keys ordered by their heads, byte by byte from the last (a stable
// radix sort, so equal heads stay in the order read): a folder of a hundred
// thousand pieces sorts in a few passes, those of the bytes all its names
// share being skipped.
void sort_heads(std::vector<folded_head> &keys)
{
    std::vector<folded_head> moved(keys.size());
    for (int byte = 15; byte >= 0; byte--) {
        int word = byte / 8, shift = 56 - 8 * (byte % 8);
        size_t starts[257] = {};
        for (const folded_head &key : keys)
            starts[((key.head[word] >> shift) & 0xFF) + 1]++;
        if (std::find(starts + 1, starts + 257, keys.size()) != starts + 257)
            continue;
        for (int digit = 1; digit <= 256; digit++)
            starts[digit] += starts[digit - 1];
        for (const folded_head &key : keys)
            moved[starts[(key.head[word] >> shift) & 0xFF]++] = key;
        keys.swap(moved);
    }
}

// The order of names without regard to ASCII case, equal names in the order
// read, as strcasecmp sorts them: a folder of a hundred thousand pieces
// differs in the first sixteen bytes, so the rest of a name is looked at
// only where two heads are the same.
std::vector<uint32_t> folded_order(const NameBlock &names, size_t bytes)
{
    constexpr size_t head_bytes = sizeof(uint64_t) * 2;
    std::string tails;
    tails.reserve(bytes);
    std::vector<folded_head> keys(names.size());
    for (uint32_t i = 0; i < keys.size(); i++) {
        std::string_view name = names[i];
        folded_head &key = keys[i];
        key.head[0] = key.head[1] = 0;
        for (size_t k = 0; k < head_bytes && k < name.size(); k++)
            key.head[k / 8] |= (uint64_t)ascii_lower((unsigned char)name[k]) << (56 - 8 * (k % 8));
        key.tail = (uint32_t)tails.size();
        key.index = i;
        for (size_t k = head_bytes; k < name.size(); k++)
            tails += (char)ascii_lower((unsigned char)name[k]);
        tails += '\0';
    }
    sort_heads(keys);
    const char *text = tails.c_str();
    for (size_t run = 0, end; run < keys.size(); run = end) {
        for (end = run + 1; end < keys.size() && keys[end].head[0] == keys[run].head[0] &&
                            keys[end].head[1] == keys[run].head[1];
             end++)
            ;
        if (end - run > 1)
            std::stable_sort(keys.begin() + (std::ptrdiff_t)run, keys.begin() + (std::ptrdiff_t)end,
                             [text](const folded_head &a, const folded_head &b) {
                                 return std::strcmp(text + a.tail, text + b.tail) < 0;
                             });
    }
    std::vector<uint32_t> order(keys.size());
    for (size_t i = 0; i < keys.size(); i++)
        order[i] = keys[i].index;
    return order;
}

// Orders names as folded_order does.
bool folded_before(std::string_view a, std::string_view b)
{
    return folded_compare(a, b) < 0;
}

// The names of a listing equal to name without regard to case: they stand
// together in its order, from *first to the returned end (where the name
// would be added, after them).
size_t equal_run(const dir_listing &l, std::string_view name, size_t *first)
{
    size_t low = 0, high = l.names.size();
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        if (folded_before(name, l.names[mid]))
            high = mid;
        else
            low = mid + 1;
    }
    *first = low;
    while (*first > 0 && !folded_before(l.names[*first - 1], name))
        --*first;
    return low;
}

// Where name is in the listing in this very spelling; npos when it is not.
size_t spelled_at(const dir_listing &l, std::string_view name)
{
    size_t first, end = equal_run(l, name, &first);
    for (size_t i = first; i < end; i++)
        if (l.names[i] == name)
            return i;
    return std::string::npos;
}

void add_own(dir_listing &l, std::string_view name)
{
    size_t first, at = equal_run(l, name, &first);
    if (spelled_at(l, name) != std::string::npos || l.names.insert(at, name) == NameBlock::npos)
        return;
    l.types.insert(l.types.begin() + (std::ptrdiff_t)at, DT_REG);
    for (uint32_t &place : l.places)
        if (place >= at)
            place++;
}

void remove_own(dir_listing &l, std::string_view name)
{
    size_t at = spelled_at(l, name);
    if (at == std::string::npos)
        return;
    l.names.erase(at);
    l.types.erase(l.types.begin() + (std::ptrdiff_t)at);
    std::vector<uint32_t> kept;
    for (uint32_t place : l.places)
        if (place != at)
            kept.push_back(place > at ? place - 1 : place);
    l.places.swap(kept);
}

// A host path's folder and last part.
std::string folder_of(const std::string &path, std::string *leaf)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *leaf = path;
        return ".";
    }
    *leaf = path.substr(slash + 1);
    return slash == 0 ? "/" : path.substr(0, slash);
}

dir_listing *listing_of(const std::string &host)
{
    take_early_listing();
    for (dir_listing &l : listings)
        if (!l.host.empty() && l.host == host)
            return &l;
    return nullptr;
}

// The slot a listing of host goes to: its old one, else the next in turn.
dir_listing *slot_for(const std::string &host)
{
    for (dir_listing &l : listings)
        if (l.host == host)
            return &l;
    dir_listing *slot = &listings[next_listing];
    next_listing = (next_listing + 1) % (sizeof listings / sizeof listings[0]);
    return slot;
}

// Reads the names of host, whose status st was taken before, into slot,
// sorted; 0 when the directory cannot be read. Touches nothing else, so a
// thread of its own may run it.
int read_listing(dir_listing *slot, const std::string &host, const struct stat &st)
{
    DIR *d = opendir(host.c_str());
    if (!d)
        return 0;
    *slot = dir_listing();
    slot->host = host;
    slot->dev = st.st_dev;
    slot->ino = st.st_ino;
    slot->mtime = st.st_mtim;
    NameBlock read;
    std::vector<unsigned char> read_types;
    while (dirent *e = readdir(d))
        if (read.push_back(e->d_name) != NameBlock::npos)
            read_types.push_back(e->d_type);
    closedir(d);
    // Sorted once here, the entries of every listing come out in the list
    // box's order, which then only has to see that they are.
    size_t bytes = 0;
    for (size_t i = 0; i < read.size(); i++)
        bytes += read[i].size() + 1;
    std::vector<uint32_t> order = folded_order(read, bytes);
    slot->types.reserve(read.size());
    for (uint32_t i : order) {
        unsigned char type = read_types[i];
        if (type == DT_DIR || type == DT_UNKNOWN || type == DT_LNK)
            slot->places.push_back((uint32_t)slot->types.size());
        slot->types.push_back(type);
    }
    read.reorder(order);
    slot->names = std::move(read);
    return 1;
}

// The start directory's listing, read on a thread of its own while the
// program opens its window (fonts, the window and its controls take about
// as long as a folder of a hundred thousand names does to read). It is
// taken into the kept listings before any of them is looked at, and holds
// the status read before its names, so a folder changed meanwhile is read
// again as any other. A POSIX thread, as the join's read-ahead has: the
// shipped programs start no std::thread but the recovery code's workers.
struct early_listing {
    pthread_t reader;
    int running = 0;
    std::string host;
    struct stat st;
    dir_listing listing;
    int read = 0;
};
early_listing early;

void *read_early(void *)
{
    early.read = read_listing(&early.listing, early.host, early.st);
    return nullptr;
}

void take_early_listing(void)
{
    if (!early.running)
        return;
    pthread_join(early.reader, nullptr);
    early.running = 0;
    if (early.read)
        *slot_for(early.listing.host) = std::move(early.listing);
    early.listing = dir_listing();
    early.read = 0;
}

const struct dir_listing *current_listing(const std::string &host)
{
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    if (const dir_listing *kept = kept_listing(host, st))
        return kept;
    dir_listing read;
    if (!read_listing(&read, host, st))
        return nullptr;
    dir_listing *slot = slot_for(host);
    *slot = std::move(read);
    return slot;
}

// A name's base and extension, split at its last '.' (none for "..", or a
// name whose only '.' leads it); no copies, as every name of a folder is
// matched at every key typed.
void split_name(std::string_view name, std::string_view *base, std::string_view *ext)
{
    size_t dot = name.rfind('.');
    if (name == ".." || dot == std::string_view::npos || dot == 0) {
        *base = name;
        *ext = std::string_view();
    } else {
        *base = name.substr(0, dot);
        *ext = name.substr(dot + 1);
    }
}

// A pattern split at its last '.', once for all the names it is matched with,
// and what that shows of the names it can match: a folder of a hundred
// thousand pieces is matched at every key typed.
struct split_pattern {
    std::string_view whole, base, ext;
    bool every; // "*.*" and the like: both parts start with '*'
    bool plain; // no wildcard: only names of its length, a dot more or less, can match
};

split_pattern split_of(std::string_view pattern)
{
    split_pattern split = {pattern, pattern, std::string_view(), false, false};
    size_t dot = pattern.rfind('.');
    if (dot != std::string_view::npos) {
        split.base = pattern.substr(0, dot);
        split.ext = pattern.substr(dot + 1);
    }
    split.every = !split.base.empty() && split.base[0] == '*' && !split.ext.empty() && split.ext[0] == '*';
    split.plain = pattern.find_first_of("*?") == std::string_view::npos;
    return split;
}

bool matches(const split_pattern &pattern, std::string_view name)
{
    if (pattern.every)
        return true;
    // Each part matches one of its own length ("A" also takes "A.").
    if (pattern.plain && name.size() + 1 < pattern.whole.size())
        return false;
    if (pattern.plain && name.size() > pattern.whole.size() + 1)
        return false;
    std::string_view nb, ne;
    split_name(name, &nb, &ne);
    return match_part(pattern.base, nb) && match_part(pattern.ext, ne);
}

} // namespace

int dos_match(const char *pattern, const char *name)
{
    return matches(split_of(pattern), name);
}

void dos_dir_changing(const std::string &path)
{
    std::string leaf;
    dir_listing *l = listing_of(folder_of(path, &leaf));
    if (!l)
        return;
    struct stat st;
    l->confirmed =
        l->own_changes < MOST_OWN_CHANGES && stat(l->host.c_str(), &st) == 0 && kept_listing(l->host, st) == l;
    if (!l->confirmed)
        *l = dir_listing();
}

void dos_dir_changed(const std::string &gone, const std::string &made)
{
    std::string gone_leaf, made_leaf;
    dir_listing *from = gone.empty() ? nullptr : listing_of(folder_of(gone, &gone_leaf));
    dir_listing *to = made.empty() ? nullptr : listing_of(folder_of(made, &made_leaf));
    for (dir_listing *l : {from, to}) {
        struct stat st;
        if (!l || l->host.empty())
            continue;
        if (!l->confirmed || stat(l->host.c_str(), &st) != 0 || st.st_dev != l->dev ||
            st.st_ino != l->ino) {
            *l = dir_listing();
            continue;
        }
        if (l == from)
            remove_own(*l, gone_leaf);
        if (l == to)
            add_own(*l, made_leaf);
        l->mtime = st.st_mtim;
        l->confirmed = false;
        l->own_changes++;
        if (from == to)
            break;
    }
}

const NameBlock *dos_dir_names(const std::string &host, const struct stat &st)
{
    const dir_listing *kept = kept_listing(host, st);
    return kept ? &kept->names : nullptr;
}

void dos_dir_read_ahead(const char *dos_dir)
{
    take_early_listing();
    DosPlace place;
    if (!dos_place(dos_dir, &place))
        return;
    std::string host = dos_host(place);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || kept_listing(host, st))
        return;
    static const int joined_at_exit = std::atexit(take_early_listing);
    (void)joined_at_exit;
    // Signals are the program's thread's to take.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    early.host = host;
    early.st = st;
    early.running = pthread_create(&early.reader, nullptr, read_early, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

int dos_dir_spellings(const std::string &host, const struct stat &st, std::string_view name, std::string *found)
{
    const dir_listing *kept = kept_listing(host, st);
    if (!kept)
        return -1;
    size_t first, end = equal_run(*kept, name, &first);
    if (first < end)
        *found = kept->names[first];
    return (int)(end - first);
}

int dos_dir_list(const char *pattern, unsigned attributes, NameBlock &entries)
{
    std::string all = pattern && *pattern ? pattern : "*.*";
    size_t cut = all.find_last_of("\\/:");
    std::string dir_part = cut == std::string::npos ? std::string() : all.substr(0, cut + 1);
    std::string file_part = cut == std::string::npos ? all : all.substr(cut + 1);
    if (file_part.empty())
        file_part = "*.*";

    DosPlace place;
    if (!dos_place(dir_part.empty() ? "." : dir_part.c_str(), &place))
        return -1;
    std::string host = dos_host(place);
    const struct dir_listing *listing = current_listing(host);
    if (!listing)
        return -1;
    // Only directories wanted: only the names that may be one are looked at.
    bool places_only = (attributes & ddl_exclusive) && !(attributes & (ddl_readonly | ddl_hidden | ddl_archive | 0x0004));
    std::vector<uint32_t> matched;
    size_t bytes = 26 * 5;
    split_pattern wanted = split_of(file_part);
    auto consider = [&](uint32_t i) {
        std::string_view name = listing->names[i];
        if (matches(wanted, name)) {
            matched.push_back(i);
            bytes += name.size() + 3;
        }
    };
    if (places_only)
        for (uint32_t i : listing->places)
            consider(i);
    else
        for (uint32_t i = 0; i < listing->names.size(); i++)
            consider(i);
    // Sized once, so the entries' block never doubles: a folder of 70 000
    // pieces would otherwise hold its names twice while the block moves.
    entries.reserve(matched.size() + 26, bytes);
    int added = 0;
    for (uint32_t i : matched) {
        std::string_view name = listing->names[i];
        unsigned char type = listing->types[i];
        if (name == ".")
            continue;
        if (name == ".." && place.parts.empty())
            continue;
        bool hidden = name[0] == '.' && name != "..";
        if (hidden && !(attributes & ddl_hidden))
            continue;
        // The entry's type comes with it on most file systems; the status is
        // read only where the type is unknown or a link, or where the
        // read-only attribute decides, so a fill of a folder of thousands of
        // pieces costs one pass over its names.
        bool need_mode = (attributes & ddl_exclusive) && (attributes & ddl_readonly);
        struct stat st = {};
        if (need_mode || type == DT_UNKNOWN || type == DT_LNK) {
            std::string path = host == "/" ? "/" : host + "/";
            path += name;
            if (stat(path.c_str(), &st) != 0)
                continue;
        } else {
            st.st_mode = type == DT_DIR ? S_IFDIR : type == DT_REG ? S_IFREG | S_IWUSR : 0;
        }
        if (S_ISDIR(st.st_mode)) {
            if ((attributes & ddl_directory) && entries.push_back("[" + std::string(name) + "]") != NameBlock::npos)
                added++;
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        bool readonly = !(st.st_mode & S_IWUSR);
        bool take = !(attributes & ddl_exclusive) || (readonly && (attributes & ddl_readonly)) ||
                    (attributes & ddl_archive) || (hidden && (attributes & ddl_hidden));
        if (take && entries.push_back(name) != NameBlock::npos)
            added++;
    }
    if (attributes & ddl_drives) {
        for (int n = 1; n <= 26; n++) {
            const char drive[] = {'[', '-', (char)('a' + n - 1), '-', ']', '\0'};
            if (dos_drive(n)->present && entries.push_back(drive) != NameBlock::npos)
                added++;
        }
    }
    return added;
}
