/*
 * Finds the parts of a password that a guesser would try early: dictionary words as typed,
 * reversed or with l33t characters undone, keyboard walks, repeats, sequences, recent years and
 * dates. Each matcher scans the text on its own and returns matches with inclusive positions i and
 * j; omnimatch() joins them and sorts them by position. The repeat matcher calls omnimatch() and
 * the scorer again on the repeated unit, so the matching is recursive. The dictionary trie and the
 * keyboard index are built on first use and only read afterwards.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <string>

#include <QChar>

#include "core/utf16.h"
#include "stories/strength/zxcvbn/zxcvbn_data.h"
#include "stories/strength/zxcvbn/zxcvbn_internal.h"
#include "stories/validators/regexp.h"

// Each matcher follows the reference's order of discovery: ties between equally good matches are
// settled by that order, so it is part of the result.
namespace tessaly::zxcvbn::detail {
namespace {

constexpr std::string_view kUserInputsName = "user_inputs";

// Every frequency list in one trie: a password position walks it one character at a time, and the
// walk stops where no word continues. Each node's edges are contiguous and sorted, so a step reads
// one short run of memory (a binary search over the sorted words cost a cache miss per probe).
struct RankedDictionaries {
    // Nodes, edges and ranks refer to one another by index into the vectors below, because those
    // vectors grow, and may move their elements, while the trie is being built.
    struct Node {
        std::uint32_t firstEdge = 0;
        std::uint32_t edgeCount = 0;
        // The (list, rank) entries of the word ending here, in list order; none for a prefix.
        std::uint32_t firstRank = 0;
        std::uint32_t rankCount = 0;
    };
    std::vector<Node> nodes;  // the root first
    std::vector<char16_t> edgeCharacters;
    // Runs parallel to edgeCharacters: the same position in both vectors describes one edge, here
    // by the index of the node it leads to.
    std::vector<std::uint32_t> edgeTargets;
    std::vector<std::pair<std::uint8_t, int>> ranks;

    // The node after c from node, or nullptr.
    const Node* next(const Node& node, char16_t c) const
    {
        // The binary search relies on the edges of a node being sorted by code unit, which
        // addTrieNode() gets from its sorted input. A node without edges gives an empty range and
        // so nullptr.
        const auto* first = edgeCharacters.data() + node.firstEdge;
        const auto* last = first + node.edgeCount;
        const auto* found = std::lower_bound(first, last, c);
        if (found == last || *found != c) return nullptr;
        return &nodes[edgeTargets[static_cast<std::size_t>(found - edgeCharacters.data())]];
    }
};

using RankedWord = std::pair<std::u16string_view, std::vector<std::pair<std::uint8_t, int>>>;

// Adds the node of the prefix of length depth that the sorted words share, and below it the nodes
// of their longer prefixes; returns its index.
std::uint32_t addTrieNode(RankedDictionaries& trie, std::span<const RankedWord> words, std::size_t depth)
{
    // The node is addressed by index from here on, because the recursive calls below enlarge
    // trie.nodes and could leave a reference to it dangling.
    const auto index = static_cast<std::uint32_t>(trie.nodes.size());
    trie.nodes.emplace_back();
    // Sorting puts a word that equals the shared prefix ahead of its extensions, and the words are
    // unique, so only the first one can end at this node. It is then taken out, because the code
    // below reads the character at depth from each word that remains.
    if (!words.empty() && words.front().first.size() == depth) {
        const auto& ranks = words.front().second;
        trie.nodes[index].firstRank = static_cast<std::uint32_t>(trie.ranks.size());
        trie.nodes[index].rankCount = static_cast<std::uint32_t>(ranks.size());
        trie.ranks.insert(trie.ranks.end(), ranks.begin(), ranks.end());
        words = words.subspan(1);
    }
    // One edge per next character; the words sharing it are a contiguous run.
    const auto runEnd = [&](std::size_t start) {
        std::size_t end = start + 1;
        while (end < words.size() && words[end].first[depth] == words[start].first[depth]) ++end;
        return end;
    };
    std::size_t runs = 0;
    for (std::size_t start = 0; start < words.size(); start = runEnd(start)) ++runs;
    const auto firstEdge = static_cast<std::uint32_t>(trie.edgeCharacters.size());
    trie.nodes[index].firstEdge = firstEdge;
    trie.nodes[index].edgeCount = static_cast<std::uint32_t>(runs);
    // Room for all of this node's edges is made before any child is added, since children append
    // their own edges behind it. For the words an, and, at: the root has edge 0 (a), the node a
    // has edges 1 and 2 (n, t), and the node an has edge 3 (d). Adding edges one by one between
    // the recursive calls would scatter them.
    trie.edgeCharacters.resize(trie.edgeCharacters.size() + runs);
    trie.edgeTargets.resize(trie.edgeTargets.size() + runs);
    std::size_t edge = firstEdge;
    for (std::size_t start = 0, end = 0; start < words.size(); start = end, ++edge) {
        end = runEnd(start);
        trie.edgeCharacters[edge] = words[start].first[depth];
        const std::uint32_t child = addTrieNode(trie, words.subspan(start, end - start), depth + 1);
        trie.edgeTargets[edge] = child;
    }
    return index;
}

const RankedDictionaries& rankedDictionaries()
{
    // Built by the first call and kept until the program ends. The initialisation of a local
    // static also makes threads that arrive at the same time wait for the one build.
    static const RankedDictionaries dictionaries = [] {
        // The map keys and the sorted words are views into these texts, so the texts must live
        // until the trie is finished. The trie copies the characters and needs them no longer.
        std::vector<std::u16string> storage;
        storage.reserve(frequencyLists.size());
        for (const FrequencyList& list : frequencyLists) {
            storage.push_back(toUtf16(list.words));
        }
        std::unordered_map<std::u16string_view, std::vector<std::pair<std::uint8_t, int>>> entries;
        for (std::size_t index = 0; index < storage.size(); ++index) {
            const std::u16string_view text = storage[index];
            int rank = 1;
            std::size_t start = 0;
            while (start <= text.size()) {
                std::size_t end = text.find(u',', start);
                if (end == std::u16string_view::npos) end = text.size();
                auto& ranks = entries[text.substr(start, end - start)];
                // The lists are read one after another, so if this word already has an entry from
                // the current list, it is the last one. The same rule keeps the entries in list
                // order.
                if (!ranks.empty() && ranks.back().first == index) {
                    ranks.back().second = rank;  // a later duplicate takes the later rank
                } else {
                    ranks.emplace_back(static_cast<std::uint8_t>(index), rank);
                }
                ++rank;
                start = end + 1;
            }
        }
        // The empty word never matches: a match is at least one character.
        entries.erase(std::u16string_view());
        std::vector<RankedWord> words(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        // Compares by UTF-16 code unit, the order in which next() searches the edges.
        std::sort(words.begin(), words.end(), [](const RankedWord& a, const RankedWord& b) { return a.first < b.first; });
        RankedDictionaries built;
        std::size_t rankCount = 0;
        for (const RankedWord& word : words) rankCount += word.second.size();
        built.ranks.reserve(rankCount);
        addTrieNode(built, words, 0);
        return built;
    }();
    return dictionaries;
}

// Orders by i, then by j, and leaves matches over the same span in the order in which they were
// found.
void stableSortByPosition(std::vector<Match>& matches)
{
    const auto before = [](const Match& a, const Match& b) { return a.i != b.i ? a.i < b.i : a.j < b.j; };
    if (std::is_sorted(matches.begin(), matches.end(), before)) return;
    // Matches are large: the order is found on their indices, then each one moves once.
    std::vector<std::size_t> order(matches.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before(matches[a], matches[b]); });
    std::vector<Match> sorted;
    sorted.reserve(matches.size());
    for (std::size_t index : order) sorted.push_back(std::move(matches[index]));
    matches = std::move(sorted);
}

void append(std::vector<Match>& to, std::vector<Match>&& from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// Calls visit(i, j, rank, dictionary name) for every word of the lists and the user inputs that
// lower[i, j] is: by position, then in list order (user inputs last).
template <class Visit>
void forEachDictionaryWord(std::u16string_view lower, const Context& context, Visit&& visit)
{
    const RankedDictionaries& dictionaries = rankedDictionaries();
    const UserDictionary& userInputs = context.userInputs;
    const int n = static_cast<int>(lower.size());
    const RankedDictionaries::Node& root = dictionaries.nodes.front();
    for (int i = 0; i < n; ++i) {
        // One walk down the trie covers all words that start at i. The node turns null at the
        // first character that no listed word continues with, and stays null for this i.
        const RankedDictionaries::Node* node = &root;
        // Most positions start no user input (an account has a handful): no lookups there.
        const bool userInputHere = userInputs.mayStartWith(lower[static_cast<std::size_t>(i)]);
        for (int j = i; j < n; ++j) {
            const std::size_t length = static_cast<std::size_t>(j - i) + 1;
            if (node) {
                node = dictionaries.next(*node, lower[static_cast<std::size_t>(j)]);
                if (node) {
                    for (std::uint32_t r = 0; r < node->rankCount; ++r) {
                        const auto& [index, rank] = dictionaries.ranks[node->firstRank + r];
                        visit(i, j, rank, std::string_view(frequencyLists[index].name));
                    }
                }
            }
            // User inputs are looked up by whole substring, independently of the trie, so the loop
            // goes on after the trie walk has ended as long as a user input could still be that
            // long. Once the length passes maxLength as well, the break below ends this start
            // position.
            if (userInputHere && length <= userInputs.maxLength) {
                if (auto found = userInputs.ranks.find(lower.substr(static_cast<std::size_t>(i), length));
                    found != userInputs.ranks.end()) {
                    visit(i, j, found->second, kUserInputsName);
                }
            } else if (!node) {
                break;
            }
        }
    }
}

// The positions hold for both texts because toLower() keeps the length. The token is the text as
// typed and matchedWord the text as looked up, which for a l33t match has its substitutions
// undone: P4ss gives the token P4ss and the matched word pass.
Match dictionaryMatchAt(std::u16string_view password, std::u16string_view lower, int i, int j, int rank,
                        std::string_view name)
{
    Match match;
    match.pattern = Pattern::dictionary;
    match.i = i;
    match.j = j;
    match.token = std::u16string(password.substr(i, j - i + 1));
    match.matchedWord = std::u16string(lower.substr(i, j - i + 1));
    match.rank = rank;
    match.dictionaryName = name;
    return match;
}

// Sorted by position, then in list order (user inputs last).
std::vector<Match> dictionaryMatch(std::u16string_view password, const Context& context)
{
    const std::u16string lower = toLower(password);
    std::vector<Match> matches;
    forEachDictionaryWord(lower, context, [&](int i, int j, int rank, std::string_view name) {
        matches.push_back(dictionaryMatchAt(password, lower, i, j, rank, name));
    });
    return matches;
}

// Searches the password read backwards and maps the finds back. The token is turned round again so
// that it reads as typed, while matchedWord stays the word from the dictionary.
std::vector<Match> reverseDictionaryMatch(std::u16string_view password, const Context& context)
{
    const std::u16string reversedPassword(password.rbegin(), password.rend());
    std::vector<Match> matches = dictionaryMatch(reversedPassword, context);
    const int n = static_cast<int>(password.size());
    for (Match& match : matches) {
        std::reverse(match.token.begin(), match.token.end());
        match.reversed = true;
        // Mirrors the span, so the old end becomes the new start. In a password of 6 units, a word
        // at 0 to 2 of the reversed text lies at 3 to 5.
        const int i = n - 1 - match.j;
        const int j = n - 1 - match.i;
        match.i = i;
        match.j = j;
    }
    // The mirrored positions no longer come in ascending order.
    stableSortByPosition(matches);
    return matches;
}

struct L33tEntry {
    char16_t letter;
    std::u16string_view substitutes;
};
// A character may stand under several letters, as 1 does under i and l. The order of the entries
// decides the order of the lists from enumerateL33tSubs(), and with it the order of discovery.
constexpr std::array<L33tEntry, 12> kL33tTable = {{
    {u'a', u"4@"}, {u'b', u"8"}, {u'c', u"({[<"}, {u'e', u"3"}, {u'g', u"69"}, {u'i', u"1!|"},
    {u'l', u"1|7"}, {u'o', u"0"}, {u's', u"$5"}, {u't', u"+7"}, {u'x', u"%"}, {u'z', u"2"},
}};

using Substitution = std::vector<std::pair<char16_t, char16_t>>;  // substitute -> letter

// Goes through the table letter by letter, and for each letter whose substitutes occur in the
// password adds one of them to the lists made so far. A list therefore has at most one substitute
// per letter: 4@ gives one list with 4 for a and one with @ for a, but none with both. With no
// substitutes present, the result is a single empty list.
std::vector<Substitution> enumerateL33tSubs(std::u16string_view password)
{
    std::vector<Substitution> subs{{}};
    for (const L33tEntry& entry : kL33tTable) {
        std::u16string relevant;
        for (char16_t substitute : entry.substitutes) {
            if (password.find(substitute) != std::u16string_view::npos) relevant.push_back(substitute);
        }
        if (relevant.empty()) continue;
        std::vector<Substitution> next;
        for (char16_t substitute : relevant) {
            for (const Substitution& sub : subs) {
                const auto duplicate = std::find_if(sub.begin(), sub.end(),
                                                    [&](const auto& pair) { return pair.first == substitute; });
                if (duplicate == sub.end()) {
                    Substitution extension = sub;
                    extension.emplace_back(substitute, entry.letter);
                    next.push_back(std::move(extension));
                } else {
                    // The character already stands for an earlier letter in this list, so both
                    // readings are kept. For a password with 1, the list that reads it as i stays
                    // when the turn of l comes, and a second list that reads it as l joins it.
                    Substitution alternative = sub;
                    alternative.erase(alternative.begin() + (duplicate - sub.begin()));
                    alternative.emplace_back(substitute, entry.letter);
                    next.push_back(sub);
                    next.push_back(std::move(alternative));
                }
            }
        }
        // The reference's de-duplication label identifies a substitution list exactly.
        subs.clear();
        for (Substitution& sub : next) {
            if (std::find(subs.begin(), subs.end(), sub) == subs.end()) subs.push_back(std::move(sub));
        }
    }
    return subs;
}

std::vector<Match> l33tMatch(std::u16string_view password, const Context& context)
{
    std::vector<Match> matches;
    for (const Substitution& sub : enumerateL33tSubs(password)) {
        // The empty list comes only from a password without substitutes; undoing nothing would
        // just repeat the work of dictionaryMatch().
        if (sub.empty()) break;
        std::u16string subbed(password);
        for (char16_t& c : subbed) {
            for (const auto& [substitute, letter] : sub) {
                if (c == substitute) {
                    c = letter;
                    break;
                }
            }
        }
        // Only the words that a substitution made are kept: the others were matched as they stand.
        const std::u16string lower = toLower(subbed);
        forEachDictionaryWord(lower, context, [&](int i, int j, int rank, std::string_view name) {
            const std::u16string_view token = password.substr(i, j - i + 1);
            if (toLower(token) == lower.substr(i, j - i + 1)) return;
            Match match = dictionaryMatchAt(password, lower, i, j, rank, name);
            // The list was made for the whole password; the match records only the pairs whose
            // character occurs in its own token.
            for (const auto& pair : sub) {
                if (token.find(pair.first) != std::u16string::npos) match.sub.push_back(pair);
            }
            match.l33t = true;
            matches.push_back(std::move(match));
        });
    }
    // Without this, a lone 1 read as i could count as a word.
    std::erase_if(matches, [](const Match& match) { return match.token.size() <= 1; });
    // Each substitution list was searched from the start of the password, so the positions begin
    // again with every list.
    stableSortByPosition(matches);
    return matches;
}

// A key's neighbours with their lengths, measured once rather than at every step of a walk.
struct KeyNeighbours {
    int degreeSlots = 0;
    std::array<std::string_view, 8> neighbours{};  // a null view where the layout has none
};

// The graph must be an element of adjacencyGraphs itself and not a copy, because its address gives
// the index. Each layout has 128 places, so its keys have to be ASCII; a character outside that
// range, or one that is no key of the layout, gives nullptr. The returned entry stays valid until
// the program ends.
const KeyNeighbours* graphKey(const AdjacencyGraph& graph, char16_t c)
{
    using GraphIndex = std::array<std::optional<KeyNeighbours>, 128>;
    static const auto index = [] {
        std::array<GraphIndex, std::tuple_size_v<decltype(adjacencyGraphs)>> built{};
        for (std::size_t g = 0; g < adjacencyGraphs.size(); ++g) {
            for (std::size_t k = 0; k < adjacencyGraphs[g].size; ++k) {
                const GraphKey& key = adjacencyGraphs[g].keys[k];
                KeyNeighbours& entry = built[g][static_cast<unsigned char>(key.key)].emplace();
                entry.degreeSlots = key.degreeSlots;
                for (int slot = 0; slot < key.degreeSlots; ++slot) {
                    if (key.neighbours[slot]) entry.neighbours[static_cast<std::size_t>(slot)] = key.neighbours[slot];
                }
            }
        }
        return built;
    }();
    if (c >= 128) return nullptr;
    const auto& entry = index[static_cast<std::size_t>(&graph - adjacencyGraphs.data())][c];
    return entry ? &*entry : nullptr;
}

// Needed only for the first key of a walk; for the later ones spatialMatchHelper() sees the shift
// state from the neighbour text.
bool isShifted(char16_t c)
{
    static constexpr std::u16string_view shifted = u"~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
    return shifted.find(c) != std::u16string_view::npos;
}

// Starts at i and extends the walk for as long as the next character is on a neighbouring key,
// then records it and starts again. During the walk j is one past the last accepted key.
void spatialMatchHelper(std::u16string_view password, const AdjacencyGraph& graph, std::vector<Match>& matches)
{
    const std::string_view name = graph.name;
    const bool keyboard = name == "qwerty" || name == "dvorak";
    const int n = static_cast<int>(password.size());
    int i = 0;
    while (i < n - 1) {
        int j = i + 1;
        // No real direction has this value, so the first step counts as a turn: a straight row has
        // 1 turn, and a row with one bend has 2.
        int lastDirection = -2;  // none
        int turns = 0;
        int shiftedCount = keyboard && isShifted(password[i]) ? 1 : 0;
        for (;;) {
            const KeyNeighbours* previous = graphKey(graph, password[j - 1]);
            bool found = false;
            if (j < n && previous) {
                const char16_t current = password[j];
                for (int direction = 0; direction < previous->degreeSlots; ++direction) {
                    const std::string_view keys = previous->neighbours[static_cast<std::size_t>(direction)];
                    // A null view marks a side without a neighbour. It must still be counted as a
                    // direction, since the slot numbers are what tells a turn from a straight
                    // step.
                    if (!keys.data()) continue;
                    const auto position = current < 128 ? keys.find(static_cast<char>(current)) : std::string_view::npos;
                    if (position != std::string_view::npos) {
                        found = true;
                        // A neighbour text holds the unshifted character at position 0 and the
                        // shifted one at position 1, so in wW a find at 1 means that shift was
                        // held.
                        if (position == 1) ++shiftedCount;
                        if (lastDirection != direction) {
                            ++turns;
                            lastDirection = direction;
                        }
                        break;
                    }
                }
            }
            if (found) {
                ++j;
            } else {
                // Walks of fewer than three keys are dropped: two neighbouring keys alone make no
                // pattern.
                if (j - i > 2) {
                    Match match;
                    match.pattern = Pattern::spatial;
                    match.i = i;
                    match.j = j - 1;
                    match.token = std::u16string(password.substr(i, j - i));
                    match.graph = name;
                    match.turns = turns;
                    match.shiftedCount = shiftedCount;
                    matches.push_back(std::move(match));
                }
                // The character that broke the walk begins the next one, so walks on one layout do
                // not overlap. As j is at least i + 1, the outer loop moves forward each time.
                i = j;
                break;
            }
        }
    }
}

std::vector<Match> spatialMatch(std::u16string_view password)
{
    std::vector<Match> matches;
    for (const AdjacencyGraph& graph : adjacencyGraphs) spatialMatchHelper(password, graph, matches);
    stableSortByPosition(matches);
    return matches;
}

// What "." does not match.
bool isLineTerminator(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

bool sameRun(std::u16string_view text, std::size_t a, std::size_t b, std::size_t length)
{
    return text.substr(a, length) == text.substr(b, length);
}

// Copies of the unit [start, start + length) that follow it.
std::size_t repetitionsAfter(std::u16string_view text, std::size_t start, std::size_t length)
{
    std::size_t count = 0;
    for (std::size_t next = start + length; next + length <= text.size() && sameRun(text, start, next, length);
         next += length) {
        ++count;
    }
    return count;
}

// Both lengths cover the unit together with all its copies; lazyBase is the length of the unit
// alone.
struct RepeatFound {
    std::size_t index;
    std::size_t greedyLength;
    std::size_t lazyLength;
    std::size_t lazyBase;
};

// /(.+)\1+/g and /(.+?)\1+/g from `from`: both find the same leftmost start; the greedy one
// tries the longest unit first, the lazy one the shortest.
std::optional<RepeatFound> findRepeat(std::u16string_view text, std::size_t from)
{
    for (std::size_t start = from; start < text.size(); ++start) {
        std::size_t run = 0;
        while (start + run < text.size() && !isLineTerminator(text[start + run])) ++run;
        std::optional<std::size_t> greedy, lazy, lazyBase;
        // A unit longer than half the rest has no room for a copy.
        for (std::size_t unit = std::min(run, (text.size() - start) / 2); unit >= 1; --unit) {
            if (const auto reps = repetitionsAfter(text, start, unit); reps > 0) {
                greedy = unit * (reps + 1);
                break;
            }
        }
        if (!greedy) continue;
        for (std::size_t unit = 1; unit <= run; ++unit) {
            if (const auto reps = repetitionsAfter(text, start, unit); reps > 0) {
                lazy = unit * (reps + 1);
                lazyBase = unit;
                break;
            }
        }
        // Dereferencing is fine here: a longest unit was found above, so the search for the
        // shortest one also found a unit.
        return RepeatFound{start, *greedy, *lazy, *lazyBase};
    }
    return std::nullopt;
}

// /^(.+?)\1+$/: the shortest unit the whole text repeats.
std::size_t shortestPeriod(std::u16string_view text)
{
    // For abababab the unit a fails and ab has the 3 copies that fill the text, so the result is
    // 2. A text that repeats nothing is its own unit.
    for (std::size_t unit = 1; unit < text.size(); ++unit) {
        if (text.size() % unit == 0 && repetitionsAfter(text, 0, unit) == text.size() / unit - 1) return unit;
    }
    return text.size();
}

std::vector<Match> repeatMatch(std::u16string_view password, const Context& context)
{
    std::vector<Match> matches;
    std::size_t lastIndex = 0;
    while (lastIndex < password.size()) {
        const auto found = findRepeat(password, lastIndex);
        if (!found) break;
        std::size_t length;
        std::u16string baseToken;
        // The reading that covers more text wins, and the lazy one wins a tie. For aabaab the
        // greedy 6 beats 2 and the base is aab. For aaaaa the greedy unit aa covers only 4, while
        // the lazy unit a covers all 5, so the base is a with a repeat count of 5.
        if (found->greedyLength > found->lazyLength) {
            length = found->greedyLength;
            const std::u16string_view whole = password.substr(found->index, length);
            // The greedy unit may itself be a repeat, such as abab in abababab, so the base is cut
            // down to the shortest unit of the whole token.
            baseToken = std::u16string(whole.substr(0, shortestPeriod(whole)));
        } else {
            length = found->lazyLength;
            baseToken = std::u16string(password.substr(found->index, found->lazyBase));
        }
        Match match;
        match.pattern = Pattern::repeat;
        match.i = static_cast<int>(found->index);
        match.j = static_cast<int>(found->index + length - 1);
        match.token = std::u16string(password.substr(found->index, length));
        // The base is rated like a password of its own. The recursion ends because a base is at
        // most half as long as the token it repeats.
        std::vector<Match> baseMatches = omnimatch(baseToken, context);
        Sequence base = mostGuessableMatchSequence(baseToken, baseMatches, context);
        match.baseGuesses = base.guesses;
        match.baseMatches = std::move(base.sequence);
        // The base fills the token exactly, so this is a whole number.
        match.repeatCount = static_cast<double>(length) / static_cast<double>(baseToken.size());
        match.baseToken = std::move(baseToken);
        // The search goes on behind the token, so repeats do not overlap.
        lastIndex = static_cast<std::size_t>(match.j) + 1;
        matches.push_back(std::move(match));
    }
    return matches;
}

bool allIn(std::u16string_view token, char16_t first, char16_t last)
{
    return !token.empty() && std::all_of(token.begin(), token.end(), [&](char16_t c) { return c >= first && c <= last; });
}

// Cuts the password into runs with a constant difference between neighbouring characters. In
// abcxyz the differences are 1, 1, 21, 1, 1, which gives the runs abc, cx and xyz; the middle one
// is then thrown out by update().
std::vector<Match> sequenceMatch(std::u16string_view password)
{
    constexpr int kMaxDelta = 5;
    std::vector<Match> result;
    const int n = static_cast<int>(password.size());
    // With fewer than two characters there is no difference, and lastDelta would be empty at the
    // last call of update().
    if (n <= 1) return result;
    const auto update = [&](int i, int j, int delta) {
        // A run of two characters counts only with a step of 1 up or down: ab is kept, ac is not,
        // but ace is. The next test drops a step of 0, as in aaa, which is left to repeatMatch(),
        // and steps larger than 5.
        if (j - i > 1 || std::abs(delta) == 1) {
            if (std::abs(delta) > 0 && std::abs(delta) <= kMaxDelta) {
                Match match;
                match.pattern = Pattern::sequence;
                match.i = i;
                match.j = j;
                match.token = std::u16string(password.substr(i, j - i + 1));
                if (allIn(match.token, u'a', u'z')) {
                    match.sequenceName = "lower";
                    match.sequenceSpace = 26;
                } else if (allIn(match.token, u'A', u'Z')) {
                    match.sequenceName = "upper";
                    match.sequenceSpace = 26;
                } else if (allIn(match.token, u'0', u'9')) {
                    match.sequenceName = "digits";
                    match.sequenceSpace = 10;
                } else {
                    match.sequenceName = "unicode";
                    match.sequenceSpace = 26;
                }
                match.ascending = delta > 0;
                result.push_back(std::move(match));
            }
        }
    };
    int i = 0;
    std::optional<int> lastDelta;
    for (int k = 1; k < n; ++k) {
        const int delta = static_cast<int>(password[k]) - static_cast<int>(password[k - 1]);
        if (!lastDelta) lastDelta = delta;
        if (delta == *lastDelta) continue;
        const int j = k - 1;
        update(i, j, *lastDelta);
        // The last character of one run is also the first of the next, because the new difference
        // was measured from it.
        i = j;
        lastDelta = delta;
    }
    // The loop closes a run only when the difference changes, so the last run is still open here.
    update(i, n - 1, *lastDelta);
    return result;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// /19\d\d|200\d|201\d/g
std::vector<Match> regexMatch(std::u16string_view password)
{
    std::vector<Match> matches;
    std::size_t at = 0;
    while (at + 4 <= password.size()) {
        const std::u16string_view t = password.substr(at, 4);
        // After 20 the third digit must be 0 or 1, so 2019 matches and 2020 does not.
        const bool recentYear = isDigit(t[2]) && isDigit(t[3]) &&
                                ((t[0] == u'1' && t[1] == u'9') ||
                                 (t[0] == u'2' && t[1] == u'0' && (t[2] == u'0' || t[2] == u'1')));
        if (!recentYear) {
            ++at;
            continue;
        }
        Match match;
        match.pattern = Pattern::regex;
        match.i = static_cast<int>(at);
        match.j = static_cast<int>(at + 3);
        match.token = std::u16string(t);
        match.regexName = "recent_year";
        matches.push_back(std::move(match));
        // Matches do not overlap: in 191999 the find 1919 uses up the characters that 1999 would
        // need.
        at += 4;
    }
    return matches;
}

constexpr int kDateMinYear = 1000;
constexpr int kDateMaxYear = 2050;

struct Dmy {
    int year;
    int month;
    int day;
};

// Tries day before month, then the other way round. The pair (3, 4) becomes day 3 of month 4; for
// (4, 25) the first reading fails on month 25, so it becomes day 25 of month 4.
std::optional<std::pair<int, int>> mapIntsToDm(int first, int second)
{
    for (const auto& [d, m] : {std::pair{first, second}, std::pair{second, first}}) {
        if (d >= 1 && d <= 31 && m >= 1 && m <= 12) return std::pair{d, m};
    }
    return std::nullopt;
}

// The value 50 becomes 2050 and 51 becomes 1951. Values from 100 to 999 do not arrive here, since
// mapIntsToDmy() turns them down.
int twoToFourDigitYear(int year)
{
    if (year > 99) return year;
    if (year > 50) return year + 1900;
    return year + 2000;
}

std::optional<Dmy> mapIntsToDmy(const std::array<int, 3>& ints)
{
    // The middle number is never taken as the year, so it has to be possible as a day or a month.
    if (ints[1] > 31 || ints[1] <= 0) return std::nullopt;
    int over12 = 0, over31 = 0, under1 = 0;
    for (int value : ints) {
        if ((99 < value && value < kDateMinYear) || value > kDateMaxYear) return std::nullopt;
        if (value > 31) ++over31;
        if (value > 12) ++over12;
        if (value <= 0) ++under1;
    }
    // Only one number can be the year, so two over 31 cannot make a date, nor can two zeros. Three
    // numbers over 12 leave none for the month.
    if (over31 >= 2 || over12 == 3 || under1 >= 2) return std::nullopt;
    // The year is tried at the end first, then at the start.
    const std::array<std::array<int, 3>, 2> splits = {{{ints[2], ints[0], ints[1]}, {ints[0], ints[1], ints[2]}}};
    for (const auto& [year, a, b] : splits) {
        if (year >= kDateMinYear && year <= kDateMaxYear) {
            if (const auto dm = mapIntsToDm(a, b)) return Dmy{year, dm->second, dm->first};
            // A year written with four digits settles the reading: if the other two numbers are no
            // day and month, no further split is tried.
            return std::nullopt;
        }
    }
    // Only two-digit years are left. For 13, 1, 91 the last number is the year and 13 and 1 give
    // day and month, hence 13 January 1991.
    for (const auto& [year, a, b] : splits) {
        if (const auto dm = mapIntsToDm(a, b)) return Dmy{twoToFourDigitYear(year), dm->second, dm->first};
    }
    return std::nullopt;
}

// Callers pass at most four digits, so the value cannot overflow.
int parseDigits(std::u16string_view digits)
{
    int value = 0;
    for (char16_t c : digits) value = value * 10 + (c - u'0');
    return value;
}

bool isDateSeparator(char16_t c)
{
    return regexp::isRegExpSpace(c) || c == u'/' || c == u'\\' || c == u'_' || c == u'.' || c == u'-';
}

std::size_t digitRun(std::u16string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - from;
}

// /^(\d{1,4})([\s\/\\_.-])(\d{1,2})\2(\d{1,4})$/
std::optional<std::array<int, 3>> splitWithSeparator(std::u16string_view token, char16_t& separator)
{
    const std::size_t first = digitRun(token, 0);
    if (first < 1 || first > 4 || first >= token.size() || !isDateSeparator(token[first])) return std::nullopt;
    separator = token[first];
    const std::size_t secondStart = first + 1;
    const std::size_t second = digitRun(token, secondStart);
    const std::size_t secondEnd = secondStart + second;
    // Both separators must be the same character, so 1/2/1999 is split and 1/2-1999 is not.
    if (second < 1 || second > 2 || secondEnd >= token.size() || token[secondEnd] != separator) return std::nullopt;
    const std::size_t thirdStart = secondEnd + 1;
    const std::size_t third = digitRun(token, thirdStart);
    if (third < 1 || third > 4 || thirdStart + third != token.size()) return std::nullopt;
    return std::array<int, 3>{parseDigits(token.substr(0, first)), parseDigits(token.substr(secondStart, second)),
                              parseDigits(token.substr(thirdStart, third))};
}

std::vector<Match> dateMatch(std::u16string_view password, const Context& context)
{
    // By token length, where to cut digits into three numbers; unused places are {0, 0}.
    static constexpr std::array<std::array<std::pair<int, int>, 4>, 9> kSplits = {{
        {}, {}, {}, {},
        {{{1, 2}, {2, 3}}},
        {{{1, 3}, {2, 3}}},
        {{{1, 2}, {2, 4}, {4, 5}}},
        {{{1, 3}, {2, 3}, {4, 5}, {4, 6}}},
        {{{2, 4}, {4, 6}}},
    }};
    // Signed, so that a password shorter than the windows below gives a negative limit and no
    // passes; an unsigned value would wrap around.
    const int n = static_cast<int>(password.size());
    std::vector<Match> matches;
    const auto push = [&](int i, int j, const Dmy& dmy, std::u16string separator) {
        Match match;
        match.pattern = Pattern::date;
        match.i = i;
        match.j = j;
        match.token = std::u16string(password.substr(i, j - i + 1));
        match.separator = std::move(separator);
        match.year = dmy.year;
        match.month = dmy.month;
        match.day = dmy.day;
        matches.push_back(std::move(match));
    };
    // Dates without separators, in windows of 4 to 8 digits, the lengths for which kSplits has
    // cuts.
    for (int i = 0; i <= n - 4; ++i) {
        for (int j = i + 3; j <= i + 7 && j < n; ++j) {
            const std::u16string_view token = password.substr(i, j - i + 1);
            if (!std::all_of(token.begin(), token.end(), isDigit)) continue;
            std::optional<Dmy> best;
            int bestDistance = 0;
            for (const auto& [k, l] : kSplits[token.size()]) {
                if (k == 0) break;
                const auto dmy = mapIntsToDmy({parseDigits(token.substr(0, k)), parseDigits(token.substr(k, l - k)),
                                               parseDigits(token.substr(l))});
                if (!dmy) continue;
                const int distance = std::abs(dmy->year - context.referenceYear);
                // Of several readings, the one closest to the reference year wins, and the earlier
                // cut wins a tie. With the reference year 2020, 1191 is either 1, 1, 91, meaning
                // 1991 and 29 years away, or 11, 9, 1, meaning 2001 and 19 years away, so the
                // second is taken.
                if (!best || distance < bestDistance) {
                    best = dmy;
                    bestDistance = distance;
                }
            }
            if (best) push(i, j, *best, {});
        }
    }
    // Dates with separators, in windows of 6 to 10 characters, from 1/1/91 to 31/12/1999.
    for (int i = 0; i <= n - 6; ++i) {
        for (int j = i + 5; j <= i + 9 && j < n; ++j) {
            char16_t separator = 0;
            const auto ints = splitWithSeparator(password.substr(i, j - i + 1), separator);
            if (!ints) continue;
            const auto dmy = mapIntsToDmy(*ints);
            if (!dmy) continue;
            push(i, j, *dmy, std::u16string(1, separator));
        }
    }
    std::vector<Match> kept;
    for (std::size_t a = 0; a < matches.size(); ++a) {
        bool submatch = false;
        for (std::size_t b = 0; b < matches.size() && !submatch; ++b) {
            // Drops a date that lies within another, as 1/1/19 does within 1/1/1991. Two entries
            // with the same span would remove each other, but that cannot happen: each window is
            // tried once per loop, and a token is either all digits or has separators.
            submatch = a != b && matches[b].i <= matches[a].i && matches[b].j >= matches[a].j;
        }
        if (!submatch) kept.push_back(matches[a]);
    }
    stableSortByPosition(kept);
    return kept;
}

}  // namespace

// Works unit by unit and keeps the length, which the matchers rely on when they use positions from
// the lowered text on the password. Halves of surrogate pairs stay as they are, so letters outside
// the Basic Multilingual Plane keep their case.
std::u16string toLower(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& c : lower) {
        if (c < 128) {
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        } else if (!QChar::isSurrogate(c)) {
            c = static_cast<char16_t>(QChar::toLower(static_cast<char32_t>(c)));
        }
    }
    return lower;
}

// An empty password gives no matches. The order of the calls is part of the result: the stable
// sort at the end keeps it for matches over the same span, so a dictionary match comes before a
// repeat or a sequence there.
std::vector<Match> omnimatch(std::u16string_view password, const Context& context)
{
    std::vector<Match> matches = dictionaryMatch(password, context);
    append(matches, reverseDictionaryMatch(password, context));
    append(matches, l33tMatch(password, context));
    append(matches, spatialMatch(password));
    append(matches, repeatMatch(password, context));
    append(matches, sequenceMatch(password));
    append(matches, regexMatch(password));
    append(matches, dateMatch(password, context));
    stableSortByPosition(matches);
    return matches;
}

}  // namespace tessaly::zxcvbn::detail
