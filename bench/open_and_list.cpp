// Opening and listing a personal vault as a user meets it, against KeePassXC's command line on
// the same entries. Each sample is one fresh process, timed from just before its spawn to its
// end: ours reads the vault's data file, decrypts it (its password hash at libsodium's smallest
// limits: the key derivation is left out), rebuilds the state, publishes it and builds the rows
// of the credential list; KeePassXC's lists the same entries (`keepassxc-cli ls -R -f`) from a
// database that its own import made from an XML file written here, its key derivation at the
// least it allows (about 100 ms when the database is made). Neither writes anything.
//
//   build/bench/open_and_list [runs] [credentials]     (default 7 runs of 10000 credentials)
//
// Every figure is taken idle and busy (as many spinning processes as processors, started and
// stopped here, each busy sample 300 ms after the one before), unpinned and pinned to one
// processor (the last this program may run on), the programs in turn so that a drift of the
// machine reaches them all alike. Ours is measured with
// the app's password ratings (zxcvbn), as the user meets them: the list is shown while the
// unlock's ratings are made in the background (the main figure, the process ending once the list
// is built), and again until every rating is in the list; then with ratings from the password's
// length (as perso_open_bench does). The data are made once
// under $TMPDIR/tessaly-open-and-list-v1/ and reused.
//
// Notes, figures of this 8-processor virtual machine shared with other builds (load average 15-25,
// so "idle" is not idle; medians, ms):
// - Parallel work whose helpers watched 0.5 ms for the next job before sleeping, then slept at
//   once (ratings by length, 3 runs each, the two tables a few minutes apart at load 15 and 25):
//     processor time, idle unpinned        427 -> 278
//     busy, unpinned / one processor      1669 / 1006 -> 1396 / 1447  (was slower unpinned)
//     KeePassXC / ours, busy unpinned      5.0x -> 6.9x
//   The watching burned processors the thread with the work needed; helpers now sleep at once.
// - The heap in huge pages. The app used to start itself again with glibc.malloc.hugetlb=1; one
//   open of a fresh process (ratings by length, pairs in turn, 9 each, load 16-20):
//     restarted 513 against small pages 561 (0.89x); restarted 526 against the tunable given
//     without a restart 353 (1.41x): the second start (the loader's relocations and every static
//     initialiser again) cost more than the heap gained.
//   Asked in-process instead (adviseHeapInHugePages), one run each: page faults 6426 with small
//   pages, 2318 advised, 2077 with glibc's tunable; the table's "heap in small pages" and
//   "glibc's huge-page heap" rows keep the comparison.
//   Both are gone: the app changes nothing process-wide in how it allocates. Medians of 7,
//   idle / busy, load 4-10: the former build, advised 60 / 191 against small pages 110 / 307;
//   this one 132 / 295, and 73 / 227 with glibc's huge-page heap given by the environment.
// - With the app's ratings (zxcvbn), rating every password of the list was 300-500 ms of a 10,000
//   open, most of what separated it from the rows by length. The list is now shown before its
//   ratings, which background threads at a lower priority make and the list then shows. Wall,
//   idle / busy, the two programs run one after the other (5 runs at load 12 before, 3 at load
//   11.5 after; the after figures leave out the indexing of the word lists, see below):
//     ours, the app's ratings                 793 / 2093 -> 478 / 1031   (KeePassXC / ours 2.2x / 2.5x -> 4.3x / 3.2x)
//     the same on one processor              1565 / 2448 -> 387 / 511    (1.2x / 1.7x -> 5.3x / 5.6x)
//     until every rating is shown (new)                     658 / 1819; one processor 661 / 1172
//     ratings by length, for comparison       255 / 1045 -> 381 / 1339   (the machine's drift)
//   The app indexes the estimator's word lists as it starts; the child used to do it beside the
//   open, where the indexing (500-600 ms of a helper at load 16) took the processors and the
//   heap's memory from it: it now waits for the indexing first, and the wait is left out.
// - 100,000 credentials, one run (load 20, with the former restart): ours by length 2071 idle,
//   one processor 836; KeePassXC 33648 and 15463.
// - Where an open of 10,000 goes, timestamps inside the child (ratings by length, load 3, ms from
//   the spawn): the program loaded and its static data made 35-45; the file mapped 4; the
//   decryption's buffer first touched 9 (fresh memory costs this machine 2.3 ms per MiB in huge
//   pages, 3.5 in small ones); decoded and opened 5; the JSON read 19-43 (callgrind: 166M of the
//   process's 347M instructions); the state built 13-40 (94M with the derived values); the list
//   published 20; the process ended 6-12 after the rows (joining idle threads took 3.5, and
//   46 once at load 8). Each parallel use measured both ways:
//     password digests, 7,872: on this thread 1.3; shared out 1.0-4.1, plus 1.7-4.5 to start the
//       helpers at their first use (2.3 + 3.1 against 1.3 at load 8): now made on this thread,
//       and the open starts no helper.
//     background ratings (the app's ratings, wall idle / busy, one processor in brackets, 11
//       runs each in turn, load 15): started inside the publication 255 / 885 (243 / 363);
//       started by a rater thread at once 242 / 922; started once the events the publication
//       posted are handled 215 / 666 (209 / 318): now the last.
//     the decryption is one worker's (nothing to share out); its buffer now comes from the
//       caller's heap, which the state then fills again: page faults 2385-2508 -> 1636-1652,
//       peak memory 46.7 -> 44.5 MB, wall by length 195 / 602 -> 187 / 510 (load 16, 9 runs).
//   The browser's list and the sealing of a write still share out their work: neither is part of
//   the open. The child also used to wait for the open with the tests' runTask, which polls:
//   it now sleeps in its event loop as the app does.
//   This program, before and after these changes, one after the other (load 15.8 / 13.1 before,
//   20.7 / 16.5 after), idle / busy:
//     ours, the app's ratings                229 / 1235 -> 208 / 661    (KeePassXC / ours 6.4x / 4.7x -> 7.1x / 8.8x)
//     the same on one processor              226 / 362  -> 208 / 441    (6.3x / 6.5x -> 8.6x / 7.4x)
//     until every rating is shown            305 / 1649 -> 473 / 1795   (one processor 386 / 678 -> 533 / 835)
//     ratings by length                      249 / 969  -> 268 / 822    (one processor 228 / 324 -> 233 / 520)
//   The ratings start later, so every rating is shown later at this load, where threads ten
//   niceness steps down get little of the processors. Busy, unpinned is still slower than one
//   processor, although no other thread of ours runs during the open: the timestamps show the
//   interface thread's own work (the JSON read, the state) taking longer unpinned, while a
//   single-threaded loop takes as long either way; not explained.
// - After an unlock nothing is rated until the background has made the ratings, yet the account
//   list copied every account to attach its rating: it now holds the vault's own accounts until
//   then. The publication 12.7 -> 7.7 (15 runs each in turn, load 2); 2 MB less at 10,000
//   credentials, 216 -> 203 MB peak at 100,000.
// - Fresh memory again: from the decryption on, an open fills 3.8 times the file's size of new
//   heap (14.8 MB at 10,000, 145 MB at 100,000), and the system's zeroing of each page at its
//   first touch was 34% of the JSON read's samples and 48% of the state build's (perf). A pool
//   thread now faults in three times the file's size at the heap's top (MADV_POPULATE_WRITE,
//   which writes nothing) while the worker decrypts. Both ways, by length, wall:
//     processes back to back                   76.6 with, 77.6 without (30 each, load 4-5)
//     2.5 s apart (memory the system took back) 96.5 with, 103.5 without (10 each)
//     timestamps, load 1: JSON read 20.1 -> 17.4, state 21.3 -> 16.4, decryption 18.8 -> 21.5
//       (the two threads share the memory's bandwidth), the whole 107.7 -> 96.9 (15 each)
//     busy, unpinned 156.5 without, 131.9 with; one processor 113.6 without, 129.9 with (12 each)
//   On one processor the pool has one thread, so the faulting runs after the decryption, beside
//   the JSON read: no gain there. This virtual machine gives freed memory back to its host, which
//   makes a fresh page cost more here than on a desktop.
// - The libraries below the interface no longer link Qt Gui: this program loads 42 libraries
//   rather than 62 (X11, xcb, GL, fontconfig, freetype, harfbuzz... are gone); the dynamic loader
//   4.5 -> 3.2 Mcycles, the whole open 85.1 -> 75.5 (load 0.4, 31 runs in turn).
//   This program after these three changes (load 3.2 idle; 9 runs; busy as above):
//     ours, the app's ratings                 79 / 284; one processor 78 / 205  (KeePassXC / ours 10.2x / 7.5x)
//     ratings by length                       78 / 255; one processor 81 / 221  (10.4x / 8.3x)
//     until every rating is shown             128 / 683; one processor 246 / 2130
//   "Until every rating is shown" on one busy processor: the raters, ten niceness steps down,
//   get a tenth of a spinner's share. Busy, unpinned is still slower than one processor. Each
//   thread's schedstat under the spinners: the interface thread waits for a processor about as
//   long as it runs, unpinned (runs 89-126, waits 45-125) as pinned in a batch's first run (waits
//   85-97); once the kernel's balancing has moved the spinner of the pinned processor away, the
//   pinned runs wait 3-7. So with free spinners a pinned sample soon has a processor of its own,
//   and KeePassXC room too. This program with the spinners held one per processor (a variant
//   not kept) against free ones, two runs of 7 each in turn, load 1-8, busy unpinned / one processor:
//     free:  the app's ratings 123 / 102, 144 / 108; by length 145 / 103, 242 / 109;
//            KeePassXC 1121, 1080
//     held:  the app's ratings 239 / 220, 309 / 220; by length 223 / 243, 265 / 212;
//            KeePassXC 1957, 2245
//   Held, every sample gets half a processor and unpinned is within the spread of one processor
//   by length, still slower with the app's ratings; idle, every run was 73-94.
//   Timestamps under free spinners, from the unlock to the rows (8 each): by length 127.5
//   unpinned, 51.1 pinned; with the app's ratings 61.0 unpinned, 48.7 pinned, where the word
//   lists' indexing had already faulted in the heap and started the pool's threads. So busy and
//   unpinned, the cost seems to lie in fresh memory and new threads on taken processors (the two
//   not measured apart).
// - The prefault held the address space's lock over all it made ready (one MADV_POPULATE_WRITE
//   takes it once): the worker's key derivation, whose guarded memory is mapped, protected and
//   locked (six such calls, and four more to free it), waited for the whole prefault, 12-25 ms on
//   memory the host had taken back (strace, timestamps). Steps of one huge page alone did not
//   help: each call then waited a step, about 5 ms, and a thread mapping beside a 128 MiB
//   prefault of small pages still waited 16.5 ms, since the system hands the lock to a waiting
//   writer only once it has waited milliseconds. A 20 us pause between the steps lets it in: that
//   thread now waits under 1 ms. The open by length, runs 1 s apart in a random order:
//     decryption, from the unlock to the decrypted text (30 each, load 3.7, beside a build)
//                                             37.3 (p25 25.7, p75 47.6) -> 28.7 (21.4, 38.4)
//     the whole open (40 each, load 0.3)      88.7 (76.7, 98.6) -> 83.1 (73.5, 96.5)
//   Busy, the decryption and the state are as before within the spread (12 each in turn).
// - Advising the heap grew it by sixteen blocks of 16 MiB, and each growth wrote the header of
//   the new free top on a fresh page, up to half a millisecond each here: 23 page faults and
//   1.7-5.2 ms of every start, the app's included (timestamps, 3 runs each). It now grows in one
//   step: 8 faults, 0.6-1.1 ms.
// - The libraries below the interface no longer link Qt Network, Qt D-Bus or the keychain: this
//   program loads 22 libraries rather than 42 (D-Bus, systemd, gcrypt, Kerberos, libproxy,
//   brotli... are gone), the loader's relocations 8224 -> 4487, its own time 8.0-8.8 -> 3.8-5.8
//   Mcycles (3 runs each); the whole child within the spread (random order, 1 s apart, load 3-4,
//   two rounds: 94.4 and 100.2 before, 101.2 and 94.4 after).
//   This program after the last three changes, two runs of 9 (idle at load 1.6 and 5.4; busy as
//   above), idle / busy:
//     ours, the app's ratings      91 / 116; one processor 91 / 116   (KeePassXC / ours 13.0x / 9.4x)
//                                 120 / 138; one processor 82 / 94
//     ratings by length            77 / 139; one processor 96 / 122   (15.4x / 7.9x)
//                                  85 / 192; one processor 73 / 93
//   Busy and unpinned, the app's ratings were as fast as one processor in the first run and
//   slower in the second; by length, slower in both.
// - The content's text read in parts at once: its event list cut between entries every 64 KiB,
//   each part read by its own parser on parallelFor's helpers (started while the worker decrypts)
//   and the parts joined in order; one processor reads it in one pass. Timestamps by length, 20
//   runs each in a random order, medians (quartiles):
//     idle (load 1.1), unpinned: JSON read 22.1 (15.5-24.9) -> 10.2 (9.4-10.8); the state built
//       after it 16.2 -> 7.6, its records now taking the main heap's ready memory while the
//       events lie in the helpers' own heaps; the whole 91.6 -> 71.6. One processor 100.2 -> 96.5.
//     busy (sh spinners, load 2.4), unpinned: the JSON read 15.2 -> 18.8 (its parts wait for
//       processors), the state 19.7 -> 17.6, the whole 121.7 (88.2-152.1) -> 96.6 (89.8-126.0);
//       one processor 103.9 -> 102.7.
//   The helpers cost processor time: 67-77 -> 88-157 ms an open idle (perf stat, 15 each), most of
//   it the system's: each helper's heap grows a few pages at a time, each growth an mprotect that
//   takes the address space's lock (122-377 calls an open, against 36). Tried and not kept: each
//   helper making its share of the heap ready as it starts (57 calls; the JSON read 10.5 -> 7.3
//   idle, but the decryption beside it 17.9 -> 18.3 and busy 94.9 -> 100.5, 12 each).
//   This program used to take every unpinned sample before the pinned ones; the load of the
//   machine drifts over those minutes, so each sample is now taken unpinned and pinned in turn.
//   Before and after, two runs of 9 each (idle / busy, busy as above):
//     before: the app's ratings    84 / 93;  one processor 64 / 81    (KeePassXC / ours 9.5x / 12.3x)
//                                  85 / 153; one processor 71 / 129
//             ratings by length    73 / 101; one processor 62 / 88    (10.9x / 11.3x)
//                                  68 / 158; one processor 70 / 166
//     after:  the app's ratings    84 / 107; one processor 61 / 83    (9.5x / 9.0x)
//                                  72 / 120; one processor 65 / 93
//             ratings by length    59 / 108; one processor 63 / 85    (13.5x / 8.9x)
//                                  55 / 100; one processor 67 / 96
//   Busy and unpinned is still slower than one processor in most of these runs. The timestamps
//   of the app's ratings busy (12 each) show where: decryption 19.9 unpinned against 13.2 pinned
//   (the helpers and the prefault start beside it), the JSON read 20.4 against 16.6, the exit
//   12.9 against 6.3 (joining the helpers and the pool's threads, each waiting for a processor).
//   Each of our threads shares a processor with a spinner, while a pinned sample soon has one
//   to itself (see above).
// - parallelFor's helpers are no longer woken and joined at exit: they end with the process. The
//   exit, from the rows to the process's end, by length, 16 each in a random order: busy
//   unpinned 7.9 -> 6.6, idle 3.0 -> 2.4; pinned unchanged (3.9 and 2.8 -> 4.1 and 2.7).
// - Parts or one pass, by the processors spare. Timestamps busy (eight spinners), 12 each in turn,
//   unpinned / one processor: the helpers made everything slower, one pass and no helper at all
//   faster, by length decryption 32.0 -> 18.0, JSON read 23.6 -> 17.5, state 26.2 -> 20.6, exit
//   8.1 -> 4.6; with the app's ratings the JSON read 19.3 -> 14.8 and the exit 11.4 -> 6.0 (at exit
//   each thread has to wait for a processor to end). Unpinned, a helper shares its processor with
//   a spinner, and one preempted while its heap grows holds the address space's lock and the
//   others' page faults with it. With some spinners, the whole open by length, parts / one pass:
//   four spinners 75.5 / 106.3 (the parts win), six 96.8 / 86.6 (one pass wins). The open now reads
//   the system's count of running threads ("/proc/loadavg") and reads the text in parts only
//   while at least half this process's processors are spare, which is also when the helpers are
//   started during the decryption. Before / after, 12 each in a random order (net wall, medians):
//     idle by length                  59.0 / 55.6 unpinned, 92.8 / 93.7 one processor
//     busy by length                  100.7 / 93.4 unpinned, 96.7 / 101.3 one processor
//     busy, the app's ratings         126.1 / 119.0 unpinned, 135.7 / 130.2 one processor
//     four spinners, by length        86.8 / 75.1 unpinned (the helpers now start at the read)
//     six spinners, by length         88.2 / 87.3 unpinned
//   This program after it, three runs of 9, busy unpinned / one processor: the app's ratings
//   94 / 114, 150 / 105, 128 / 97; by length 158 / 175, 158 / 171, 156 / 108. Its busy samples
//   spread widely (the app's ratings 80-251 unpinned), and so do the verdicts between runs.
//   The prefault beside the decryption, measured again now that a busy open reads in one pass
//   (by length, busy, 12 each in a random order, with / without): unpinned 130.6 / 135.5, the
//   decryption 27.5 / 22.1 beside it; one processor 136.5 / 137.9. Kept.
// - Then the parts are read on as many threads as there are spare processors (parallelFor takes a
//   number of threads: helpers beyond it go back to sleep), rather than on every helper once half
//   the processors are spare. The whole open by length, unpinned, 14 each in a random order, net
//   wall medians, half the processors / as many threads as spare:
//     idle 66.3 / 64.0; spinners on four processors 85.3 / 78.1, five 83.1 / 78.8, six 107.6 /
//     106.7, seven 85.6 / 86.0 (one pass both ways).
//   This program after it, two runs of 9 (load 3-7 before the busy half), busy unpinned / one
//   processor: the app's ratings 133 / 120, 144 / 151; by length 168 / 208, 151 / 218; KeePassXC /
//   ours idle 12.0x and 10.6x, busy 10.0x and 9.5x (the app's ratings), 14.2x and 12.2x, 7.9x and
//   9.1x (by length).
// - Busy samples used to follow each other at once, and a sample's figure then depended on the
//   one before: the processor a sample left stays free for a few milliseconds, until the system
//   moves a spinner onto it, and the next sample started there. On a quieter machine (an 8-core
//   virtual machine of its own, load 1-4), the app's ratings busy unpinned took 49.9-53.8 after
//   their pinned twin (5 samples) and 66.4-103.2 after KeePassXC (4), every stage slower alike;
//   three runs of 9 gave unpinned / one processor 56 / 47, 66 / 52, 65 / 55 (the app's ratings)
//   and 45 / 65, 50 / 62, 75 / 96 (by length). Each busy sample now starts 300 ms after the one
//   before, on a machine whose every processor is taken, as when a user unlocks beside a build.
//   Two runs of 9, busy unpinned / one processor: the app's ratings 111 / 93, 105 / 93; by length
//   101 / 95, 96 / 91; KeePassXC 1005 / 1000, 977 / 1047 (KeePassXC / ours 9.1x and 9.3x, by
//   length 9.9x and 10.2x). Each stage, by length, unpinned / one processor: the program's start
//   9.1 / 4.9, the file mapped 4.3 / 0.8, the decryption's worker started 2.2 / 0.4, the JSON read
//   in one pass 39.9 / 38.7, the state 24.8 / 25.0: every thread of ours has half a processor
//   both ways, and unpinned each hand-off to another thread meets a spinner. Mapping the file on
//   the calling thread (one hand-off less) did not change it (14 each in a random order: 101.0 /
//   92.6 against 98.6 / 92.5): not kept.
// - On that machine, a busy open reads faster in parts on every processor than in one pass: a
//   processor whose spinner takes half of it gives each thread of ours half a processor too, so
//   more threads get more of the machine. The whole open by length, unpinned, 14 each in a random
//   order, net wall medians, as many threads as spare processors (one pass with seven and eight
//   spinners) against parts on every processor:
//     eight spinners, each sample 300 ms after the last     108.6 / 75.0 (four threads 80.3)
//     the same, each sample at once after the last           87.0 / 73.0 (one pass: quartiles 50.8, 101.7)
//     seven spinners                                         48.2 / 39.6
//     six spinners                                           43.0 / 42.8
//     four spinners                                          47.9 / 47.4
//     idle                                                   36.1 / 36.6
//   The earlier figures, where one pass won, came from a host shared with other machines' builds.
//   The open reads in parts on every processor again whenever it has more than one, and the
//   count of spare processors is gone. This program after it, two runs of 9, busy unpinned / one
//   processor: the app's ratings 87 / 99, 88 / 97; by length 74 / 97, 75 / 95; KeePassXC / ours
//   idle 18.8x and 17.7x, busy 11.8x and 12.5x (the app's ratings), 22.6x and 23.0x, 13.9x and
//   14.7x (by length).
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QThreadPool>
#include <qcorotask.h>

#include "bench_vault_maker.h"
#include "busy_machine.h"
#include "sample_figures.h"
#include "credential_list_values.h"
#include "length_estimator.h"
#include "model/perso/perso_vault_state.h"
#include "model/strength/password_strength_estimator.h"
#include "platform/files/tessaly_files.h"
#include "state/credentials/element_lists.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/strength/password_strength.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/vault_app_hooks.h"

extern char** environ;

namespace tessaly {
namespace {

using Clock = std::chrono::steady_clock;
using bench::loadAverage;
using bench::median;
using bench::summary;

constexpr const char* kDataVersion = "v1";

std::filesystem::path dataFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / (std::string("tessaly-open-and-list-") + kDataVersion);
}

void useDataFolder(const std::filesystem::path& folder)
{
    TessalyFiles::setFolderProvider([folder] { return std::optional<std::string>(folder.string()); });
}

std::filesystem::path vaultFile(std::int64_t credentials)
{
    return TessalyFiles::getFile("vault" + std::to_string(credentials) + ".DATA.txt");
}

// --- Our open, in the child ---------------------------------------------------------------------

struct Finished {
    bool done = false;
    std::exception_ptr failure;
};

QCoro::Task<> awaitInto(QCoro::Task<> task, Finished* finished, QEventLoop* loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        finished->failure = std::current_exception();
    }
    finished->done = true;
    loop->quit();
}

// Runs the task to its end on an event loop that sleeps while nothing is posted to it, as the
// app's does (the tests' runTask polls, which takes a processor from the workers).
void runOnEventLoop(QCoro::Task<> task)
{
    QEventLoop loop;
    Finished finished;
    auto awaiting = awaitInto(std::move(task), &finished, &loop);
    if (!finished.done) loop.exec();
    if (finished.failure) std::rethrow_exception(finished.failure);
}

// What the app does from its start to the list of an unlocked vault: prints the list's rows.
int openAndList(int argc, char** argv)
{
    const std::filesystem::path folder = argv[2];
    const std::int64_t credentials = std::atoll(argv[3]);
    const std::string ratings = argv[4];
    const bool appRatings = ratings != "length";
    QCoreApplication app(argc, argv);
    useDataFolder(folder);
    TessalyCryptographyV2::init();
    // The app indexes the estimator's word lists as it starts, seconds before a user has typed the
    // master password: the open waits for that indexing to end, and the wait is taken off the
    // figures (it would otherwise take the processors and the heap's lock from the open).
    double indexingMs = 0;
    if (appRatings) {
        setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
        const auto start = Clock::now();
        startIndexingStrengthWordLists();
        QThreadPool::globalInstance()->waitForDone();
        indexingMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    } else {
        setPasswordStrengthEstimator(std::make_shared<LengthEstimator>());
    }
    vaultAppHooks().restartApp = []() -> QCoro::Task<bool> { co_return true; };
    bench::deriveCredentialListValues();
    auto vault = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{credentials, "Bench"});
    vaultListOrchestrator().registerPersoVault(vault);
    setCurrentVault(credentials, false);
    runOnEventLoop(vault->authWithPassword(bench::kVaultPassword));
    std::size_t rows = filteredCredentials().value()->getFlatListOfFoldersAndItems(OrderedIdSet()).size();
    if (ratings == "app-until-rated") {
        // Until the ratings made in the background are in the list the user sees.
        // An event loop that sleeps between its checks, as the app's does: one that spun would take
        // the processor the background ratings need.
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&loop] {
            if (!accountStrengthMemo().ratingLater()) loop.quit();
        });
        check.start(1);
        loop.exec();
        rows = filteredCredentials().value()->getFlatListOfFoldersAndItems(OrderedIdSet()).size();
        const auto& accounts = *internetAccountListState().value();
        if (std::any_of(accounts.begin(), accounts.end(), [](const auto& a) { return a->hasPassword() && !a->strength(); })) {
            rows = 0;
        }
    }
    std::printf("%zu %.3f\n", rows, indexingMs);
    return rows > 0 ? 0 : 1;
}

// --- The same entries for KeePassXC -------------------------------------------------------------

std::string xmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A KeePass XML file of the vault's live credentials in its folders: accounts with their name,
// login, password, first address and note; secure codes with their code as password; partner
// accounts with their address, login and password.
void writeKeePassXml(const std::filesystem::path& file, std::int64_t credentials)
{
    const RawPersoVaultContent content = bench::VaultMaker(credentials).content();
    const auto state = PersoVaultStateUnlocked::initWithEvents(content.eventList, content.eventQueue);
    std::map<std::string, std::vector<std::string>> entriesOf;
    std::map<std::string, std::vector<const FolderState*>> foldersOf;
    for (const auto& folder : state->folders()) foldersOf[folder->parentID()].push_back(folder.get());
    std::uint64_t uuid = 0;
    const auto field = [](const char* key, std::string_view value, bool secret = false) {
        return std::string("<String><Key>") + key + "</Key><Value" + (secret ? " ProtectInMemory=\"True\"" : "") +
               ">" + xmlEscaped(value) + "</Value></String>";
    };
    const auto entry = [&](std::string_view title, std::string_view login, std::string_view password,
                           std::string_view url, std::string_view note) {
        char id[40];
        std::snprintf(id, sizeof id, "%016llx%016llx", 0x1234ULL, static_cast<unsigned long long>(++uuid));
        Bytes raw;
        for (int i = 0; i < 32; i += 2) raw.push_back(static_cast<std::uint8_t>(std::stoi(std::string(id + i, 2), nullptr, 16)));
        return "<Entry><UUID>" + base64Encode(raw) + "</UUID>" + field("Title", title) + field("UserName", login) +
               field("Password", password, true) + field("URL", url) + field("Notes", note) + "</Entry>";
    };
    for (const auto& account : state->internetAccounts()) {
        entriesOf[account->parentID()].push_back(entry(account->name(), account->login(), account->password(),
                                                       account->urls().empty() ? "" : account->urls().front(),
                                                       account->note().value_or("")));
    }
    for (const auto& code : state->secureCodes()) {
        entriesOf[code->parentID()].push_back(entry(code->name(), "", code->code(), "", code->note().value_or("")));
    }
    for (const auto& partner : state->connectorAccounts()) {
        entriesOf[partner->parentID()].push_back(
            entry(partner->name(), partner->login(), partner->password(), partner->url(), partner->note().value_or("")));
    }
    std::ofstream out(file, std::ios::binary);
    std::function<void(const std::string&, std::string_view)> group = [&](const std::string& id, std::string_view name) {
        Bytes raw(16, 0);
        const std::uint64_t number = ++uuid;
        for (int i = 0; i < 8; ++i) raw[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(number >> (8 * i));
        out << "<Group><UUID>" << base64Encode(raw) << "</UUID><Name>" << xmlEscaped(name) << "</Name>";
        for (const std::string& text : entriesOf[id]) out << text;
        for (const FolderState* child : foldersOf[id]) group(child->id(), child->name());
        out << "</Group>";
    };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<KeePassFile><Meta><Generator>Tessaly "
           "bench</Generator><DatabaseName>Bench</DatabaseName></Meta><Root>";
    group("0_0", "Bench");
    out << "</Root></KeePassFile>\n";
}

// --- Samples ------------------------------------------------------------------------------------

struct Command {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;  // added to this program's
    std::string input;                     // written to its standard input
};

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    int status = -1;
    std::string output;
};

// Runs the command once, pinned to `processor` when given; its output is kept.
Sample run(const Command& command, std::optional<int> processor)
{
    const std::filesystem::path outputFile = dataFolder() / "output.txt";
    const std::filesystem::path inputFile = dataFolder() / "input.txt";
    std::ofstream(inputFile, std::ios::binary) << command.input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.insert(environment.end(), command.environment.begin(), command.environment.end());
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    // The child inherits the spawning thread's processors.
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    if (processor) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(*processor, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    Sample sample;
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    if (processor) sched_setaffinity(0, sizeof all, &all);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "could not start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    sample.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    sample.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    sample.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outputFile, std::ios::binary);
    sample.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return sample;
}

struct Series {
    std::string name;
    Command command;
    // Checks a sample's output: an empty answer when it listed what it should.
    std::function<std::string(const std::string&)> check;
    // Ours: its output's second figure is a wait to take off its wall time.
    bool ours = false;
};

struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;
};

int lastProcessor()
{
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    int last = 0;
    for (int i = 0; i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &set)) last = i;
    }
    return last;
}

// Every series `runs` times, one after the other in each round, each unpinned and pinned in turn
// (which of the two first alternates from round to round): a drift of the machine over the
// minutes of a measure reaches both alike. Each sample starts `settle` after the one before.
std::map<std::pair<std::string, bool>, Figures> measure(const std::vector<Series>& series, int runs,
                                                        std::chrono::milliseconds settle = {})
{
    std::map<std::pair<std::string, bool>, Figures> figures;
    const int processor = lastProcessor();
    // One unrecorded round: the files and programs in the page cache.
    for (const Series& s : series) run(s.command, std::nullopt);
    for (int r = 0; r < runs; ++r) {
        for (const Series& s : series) {
            for (const bool pinned : {r % 2 == 1, r % 2 == 0}) {
                std::this_thread::sleep_for(settle);
                const Sample sample = run(s.command, pinned ? std::optional(processor) : std::nullopt);
                const std::string problem = sample.status != 0 ? "exit status " + std::to_string(sample.status)
                                                               : s.check(sample.output);
                if (!problem.empty()) {
                    std::fprintf(stderr, "%s: %s\n", s.name.c_str(), problem.c_str());
                    std::exit(1);
                }
                double waited = 0;
                if (s.ours) std::sscanf(sample.output.c_str(), "%*s %lf", &waited);
                figures[{s.name, pinned}].wall.push_back(sample.wallMs - waited);
                figures[{s.name, pinned}].cpu.push_back(sample.cpuMs);
            }
        }
    }
    return figures;
}

int driver(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::int64_t credentials = argc > 2 ? std::atoll(argv[2]) : 10'000;
    const std::filesystem::path folder = dataFolder();
    std::filesystem::create_directories(folder);
    useDataFolder(folder);
    TessalyCryptographyV2::init();
    const std::filesystem::path vault = vaultFile(credentials);
    if (!std::filesystem::exists(vault)) bench::writeVaultFile(vault, credentials);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string size = std::to_string(credentials);
    // Each of our samples lists every credential, with the folders that hold them.
    const auto ourRows = [credentials](const std::string& output) {
        return std::atoll(output.c_str()) >= credentials * 9 / 10 ? std::string() : "listed " + output;
    };
    std::vector<Series> series{
        {"ours, the app's ratings", {{self, "--open", folder.string(), size, "app"}, {}, {}}, ourRows},
        {"ours, the app's ratings, until all are shown",
         {{self, "--open", folder.string(), size, "app-until-rated"}, {}, {}},
         ourRows},
        {"ours, ratings by length", {{self, "--open", folder.string(), size, "length"}, {}, {}}, ourRows},
        // What a process-wide huge-page heap would give, which the app does not ask for.
        {"ours, by length, glibc's huge-page heap",
         {{self, "--open", folder.string(), size, "length"}, {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"}, {}},
         ourRows},
    };
    for (Series& s : series) s.ours = true;
    const std::optional<std::string> cli = bench::programInPath("keepassxc-cli");
    if (cli) {
        const std::filesystem::path database = folder / ("keepass" + size + ".kdbx");
        const std::string password = "bench password";
        const std::filesystem::path config = folder / "keepassxc-config";
        std::filesystem::create_directories(config);
        const std::string configEnvironment = "XDG_CONFIG_HOME=" + config.string();
        if (!std::filesystem::exists(database)) {
            const std::filesystem::path xml = folder / ("keepass" + size + ".xml");
            writeKeePassXml(xml, credentials);
            const Sample made = run({{*cli, "import", "-q", "-p", "-t", "100", xml.string(), database.string()},
                                     {configEnvironment},
                                     password + "\n" + password + "\n"},
                                    std::nullopt);
            if (made.status != 0 || !std::filesystem::exists(database)) {
                std::fprintf(stderr, "keepassxc-cli could not import %s\n", xml.c_str());
                return 1;
            }
        }
        series.push_back({"KeePassXC's command line", {{*cli, "ls", "-q", "-R", "-f", database.string()}, {configEnvironment}, password + "\n"},
                          [credentials](const std::string& output) {
                              const auto lines = std::count(output.begin(), output.end(), '\n');
                              return lines >= credentials * 9 / 10 ? std::string() : "listed " + std::to_string(lines) + " lines";
                          }});
    }

    std::printf("Open and list %lld credentials in a fresh process, from its spawn to its end: median (min-max) of %d, ms\n",
                static_cast<long long>(credentials), runs);
    if (!cli) std::printf("KeePassXC's command line is not installed (Debian package keepassxc): not measured\n");
    std::fflush(stdout);
    const double idleLoad = loadAverage();
    const auto idle = measure(series, runs);
    double busyLoad = 0;
    int spinners = 0;
    std::map<std::pair<std::string, bool>, Figures> busy;
    {
        const bench::BusyMachine machine;
        spinners = machine.count();
        busyLoad = loadAverage();
        busy = measure(series, runs, bench::BusyMachine::kSettle);
    }
    std::printf("idle: load average %.1f at its start; busy: %d spinning processes, load average %.1f at its start\n",
                idleLoad, spinners, busyLoad);
    std::printf("%-58s %-18s %-18s %-18s %-18s\n", "", "idle, wall", "busy, wall", "idle, processor time",
                "busy, processor time");
    for (const Series& s : series) {
        for (const bool pinned : {false, true}) {
            const auto key = std::pair(s.name, pinned);
            const std::string name = s.name + (pinned ? ", one processor" : "");
            std::printf("%-58s %-18s %-18s %-18s %-18s\n", name.c_str(), summary(idle.at(key).wall).c_str(),
                        summary(busy.at(key).wall).c_str(), summary(idle.at(key).cpu).c_str(),
                        summary(busy.at(key).cpu).c_str());
        }
    }
    if (cli) {
        std::printf("KeePassXC / ours, medians of wall time:\n");
        for (const Series& s : series) {
            if (s.name == series.back().name) continue;
            for (const bool pinned : {false, true}) {
                const auto ratio = [&](const auto& figures) {
                    return median(figures.at({series.back().name, pinned}).wall) / median(figures.at({s.name, pinned}).wall);
                };
                std::printf("  %-56s idle %.1fx, busy %.1fx\n", (s.name + (pinned ? ", one processor" : "")).c_str(),
                            ratio(idle), ratio(busy));
            }
        }
    }
    return 0;
}

}  // namespace
}  // namespace tessaly

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--open") {
        return tessaly::openAndList(argc, argv);
    }
    return tessaly::driver(argc, argv);
}
