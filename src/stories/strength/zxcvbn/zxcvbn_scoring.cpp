/*
 * Scores a password by finding the chain of matches, covering it end to end, that costs the fewest
 * guesses. estimateGuesses sends each match to the estimator for its pattern and stores the figure
 * in the match itself, so the matches passed in are modified. mostGuessableMatchSequence then
 * works through end positions from left to right, extending the best chains that stop just before
 * each match and filling gaps with bruteforce stretches. A last pass walks back from the end of
 * the password to recover the chosen chain.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "stories/strength/zxcvbn/zxcvbn_data.h"
#include "stories/strength/zxcvbn/zxcvbn_internal.h"

// The arithmetic is the reference's, in doubles and in the same order of operations, so that
// guesses agree to the last bit wherever the C library's pow and log agree with the reference's.
namespace tessaly::zxcvbn::detail {
namespace {

constexpr double kBruteforceCardinality = 10;
constexpr double kMinGuessesBeforeGrowingSequence = 10000;
// Floors for a match that covers only part of the password; bruteforceGuesses goes one above them
// so that a real match of the same length at its floor still wins.
constexpr double kMinSubmatchGuessesSingleChar = 10;
constexpr double kMinSubmatchGuessesMultiChar = 50;
constexpr double kMinYearSpace = 20;

// Binomial coefficient, multiplying before dividing so that each intermediate is itself a
// binomial: nCk(5, 2) goes 5 / 1 = 5, then 5 * 4 / 2 = 10.
double nCk(double n, double k)
{
    if (k > n) return 0;
    if (k == 0) return 1;
    double r = 1;
    for (double d = 1; d <= k; ++d) {
        r *= n;
        r /= d;
        n -= 1;
    }
    return r;
}

// The ways to pick 1 to min(a, b) positions among a + b: variations of case, shift or
// substitution.
double variationsOf(int a, int b)
{
    // Zero when either count is zero, so callers settle that case before multiplying by it;
    // variationsOf(2, 3) is 5 + 10 = 15.
    double variations = 0;
    for (int i = 1; i <= std::min(a, b); ++i) variations += nCk(a + b, i);
    return variations;
}

double log10Of(double n) { return std::log(n) / std::log(10.0); }

double factorial(int n)
{
    double f = 1;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

struct GraphFigures {
    double startingPositions;
    double averageDegree;
};

GraphFigures figuresOf(std::string_view name)
{
    for (const AdjacencyGraph& graph : adjacencyGraphs) {
        if (graph.name != name) continue;
        double degree = 0;
        for (std::size_t k = 0; k < graph.size; ++k) {
            for (int slot = 0; slot < graph.keys[k].degreeSlots; ++slot) {
                if (graph.keys[k].neighbours[slot]) degree += 1;
            }
        }
        return {static_cast<double>(graph.size), degree / static_cast<double>(graph.size)};
    }
    return {0, 0};
}

// Bruteforce matches get their token only once they are part of the result.
std::size_t tokenLength(const Match& match)
{
    return static_cast<std::size_t>(match.j - match.i + 1);
}

double bruteforceGuesses(const Match& match)
{
    double guesses = std::pow(kBruteforceCardinality, static_cast<double>(tokenLength(match)));
    // From 309 characters the power overflows. Capping it keeps the total of the single-stretch
    // chain finite, and the final search needs that, since it accepts only totals below infinity.
    if (std::isinf(guesses)) guesses = std::numeric_limits<double>::max();
    const double minGuesses = tokenLength(match) == 1 ? kMinSubmatchGuessesSingleChar + 1 : kMinSubmatchGuessesMultiChar + 1;
    return std::max(guesses, minGuesses);
}

double sequenceGuesses(const Match& match)
{
    // Needs a non-empty token. Obvious starting points get the small base and a descending run
    // doubles it, so "9876" scores 4 * 2 * 4 = 32 before the floor in estimateGuesses.
    const char16_t first = match.token[0];
    double base;
    if (first == u'a' || first == u'A' || first == u'z' || first == u'Z' || first == u'0' || first == u'1' || first == u'9') {
        base = 4;
    } else if (first >= u'0' && first <= u'9') {
        base = 10;
    } else {
        base = 26;
    }
    if (!match.ascending) base *= 2;
    return base * static_cast<double>(match.token.size());
}

double regexGuesses(const Match& match, int referenceYear)
{
    // Only recent years are matched.
    int year = 0;
    for (char16_t c : match.token) year = year * 10 + (c - u'0');
    return std::max(static_cast<double>(std::abs(year - referenceYear)), kMinYearSpace);
}

double dateGuesses(const Match& match, int referenceYear)
{
    const double yearSpace = std::max(static_cast<double>(std::abs(match.year - referenceYear)), kMinYearSpace);
    double guesses = yearSpace * 365;
    if (!match.separator.empty()) guesses *= 4;
    return guesses;
}

double spatialGuesses(const Match& match)
{
    static const GraphFigures keyboard = figuresOf("qwerty");
    static const GraphFigures keypad = figuresOf("keypad");
    const GraphFigures& figures = match.graph == "qwerty" || match.graph == "dvorak" ? keyboard : keypad;
    const double s = figures.startingPositions;
    const double d = figures.averageDegree;
    double guesses = 0;
    const int length = static_cast<int>(match.token.size());
    const int t = match.turns;
    // Sums over the lengths from 2 up to the token's and the turn counts up to the match's, so
    // shorter and straighter patterns are counted too. Length 3 with one turn gives s * d twice,
    // or 2 * s * d.
    for (int i = 2; i <= length; ++i) {
        const int possibleTurns = std::min(t, i - 1);
        for (int j = 1; j <= possibleTurns; ++j) {
            guesses += nCk(i - 1, j - 1) * s * std::pow(d, static_cast<double>(j));
        }
    }
    if (match.shiftedCount) {
        const int shifted = match.shiftedCount;
        const int unshifted = length - shifted;
        guesses *= shifted == 0 || unshifted == 0 ? 2 : variationsOf(shifted, unshifted);
    }
    return guesses;
}

bool isUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool isLowerAscii(char16_t c) { return c >= u'a' && c <= u'z'; }

// /^[^A-Z]+[A-Z]$/
bool endsUpperOnly(std::u16string_view word)
{
    return word.size() >= 2 && isUpper(word.back()) && std::none_of(word.begin(), word.end() - 1, isUpper);
}

double uppercaseVariations(const Match& match)
{
    const std::u16string_view word = match.token;
    // An empty word falls through to the toLower comparison and also returns 1. This test has to
    // go first: hasNoLowerCase would accept a word of digits alone and double it.
    const bool noUpper = !word.empty() && std::none_of(word.begin(), word.end(), isUpper);
    if (noUpper || toLower(word) == word) return 1;
    if (startsUpperOnly(word) || endsUpperOnly(word) || hasNoLowerCase(word)) return 2;
    // Mixed case: "PassWord" has 2 upper and 6 lower, so 8 + 28 = 36.
    const int upper = static_cast<int>(std::count_if(word.begin(), word.end(), isUpper));
    const int lower = static_cast<int>(std::count_if(word.begin(), word.end(), isLowerAscii));
    return variationsOf(upper, lower);
}

double l33tVariations(const Match& match)
{
    if (!match.l33t) return 1;
    double variations = 1;
    // Lowercased so that capitals count as their plain letter. With two '4' and one 'a' the factor
    // is variationsOf(1, 2) = 3; when either kind is absent it is 2.
    const std::u16string chars = toLower(match.token);
    for (const auto& [subbed, unsubbed] : match.sub) {
        const int s = static_cast<int>(std::count(chars.begin(), chars.end(), subbed));
        const int u = static_cast<int>(std::count(chars.begin(), chars.end(), unsubbed));
        variations *= s == 0 || u == 0 ? 2 : variationsOf(u, s);
    }
    return variations;
}

double dictionaryGuesses(const Match& match)
{
    const double reversedVariations = match.reversed ? 2 : 1;
    return static_cast<double>(match.rank) * uppercaseVariations(match) * l33tVariations(match) * reversedVariations;
}

// A figure already stored is returned as is, so a match is estimated once. The floor of 10 or 50
// applies only to a match shorter than the password; for one that spans it all, the floor here is
// 1.
double estimateGuesses(Match& match, std::u16string_view password, const Context& context)
{
    if (match.guesses) return *match.guesses;
    double minGuesses = 1;
    if (tokenLength(match) < password.size()) {
        minGuesses = tokenLength(match) == 1 ? kMinSubmatchGuessesSingleChar : kMinSubmatchGuessesMultiChar;
    }
    double guesses = 0;
    switch (match.pattern) {
    case Pattern::bruteforce: guesses = bruteforceGuesses(match); break;
    case Pattern::dictionary: guesses = dictionaryGuesses(match); break;
    case Pattern::spatial: guesses = spatialGuesses(match); break;
    case Pattern::repeat: guesses = match.baseGuesses * match.repeatCount; break;
    case Pattern::sequence: guesses = sequenceGuesses(match); break;
    case Pattern::regex: guesses = regexGuesses(match, context.referenceYear); break;
    case Pattern::date: guesses = dateGuesses(match, context.referenceYear); break;
    }
    match.guesses = std::max(guesses, minGuesses);
    return *match.guesses;
}

}  // namespace

// /^[A-Z][^A-Z]+$/
bool startsUpperOnly(std::u16string_view word)
{
    return word.size() >= 2 && isUpper(word[0]) && std::none_of(word.begin() + 1, word.end(), isUpper);
}

// /^[^a-z]+$/
bool hasNoLowerCase(std::u16string_view word)
{
    return !word.empty() && std::none_of(word.begin(), word.end(), isLowerAscii);
}

Sequence mostGuessableMatchSequence(std::u16string_view password, std::vector<Match>& matches, const Context& context)
{
    const int n = static_cast<int>(password.size());
    const std::size_t size = static_cast<std::size_t>(n);
    // The matches ending at k are byJ[byJStart[k], byJStart[k + 1]), by start, ties in their order.
    std::vector<std::size_t> byJStart(size + 1);
    // Counting sort by end position, which needs every j to lie inside the password. Ends 1, 3, 3
    // in four characters give starts 0, 0, 1, 1, 3, so those ending at 3 are byJ[1, 3).
    for (const Match& match : matches) ++byJStart[static_cast<std::size_t>(match.j) + 1];
    std::partial_sum(byJStart.begin(), byJStart.end(), byJStart.begin());
    // Pointers into matches, also kept in the slots, so the vector must not grow or move while
    // this runs.
    std::vector<Match*> byJ(matches.size());
    std::vector<std::size_t> filled(byJStart.begin(), byJStart.end() - 1);
    for (Match& match : matches) byJ[filled[static_cast<std::size_t>(match.j)]++] = &match;
    const auto startsBefore = [](const Match* a, const Match* b) { return a->i < b->i; };
    for (std::size_t k = 0; k < size; ++k) {
        const auto first = byJ.begin() + static_cast<std::ptrdiff_t>(byJStart[k]);
        const auto last = byJ.begin() + static_cast<std::ptrdiff_t>(byJStart[k + 1]);
        if (!std::is_sorted(first, last, startsBefore)) std::stable_sort(first, last, startsBefore);
    }

    // The factors of every update, computed once by the same operations as one at a time.
    std::vector<double> factorials(size + 2);
    std::vector<double> growth(size + 2);
    for (std::size_t l = 0; l < size + 2; ++l) {
        factorials[l] = factorial(static_cast<int>(l));
        growth[l] = std::pow(kMinGuessesBeforeGrowingSequence, static_cast<double>(l));
    }
    // A bruteforce candidate's guesses depend on its length alone (and on whether it is the whole
    // password): one figure per length, rather than one full match per candidate.
    std::vector<double> bruteforceByLength(size + 1);
    for (int length = 1; length <= n; ++length) {
        Match probe;
        probe.j = length - 1;
        bruteforceByLength[static_cast<std::size_t>(length)] = estimateGuesses(probe, password, context);
    }

    // Per end position k and sequence length l: the best last match (none: bruteforce from i),
    // its product of guesses, and the total. A sequence ending at k has at most k + 1 matches.
    // Visited by ascending l, as the reference's object keys are.
    struct Slot {
        bool set = false;
        Match* m = nullptr;
        int i = 0;
        double pi = 0;
        double g = 0;
    };
    const std::size_t width = size + 2;
    std::vector<Slot> optimal(size * width);
    const auto cellsAt = [&](int k) { return optimal.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * width); };
    // A position's cells are final once the scan has passed it: their lengths are listed then,
    // so that later steps visit only the cells that are set.
    // Position k's lengths are finalLengths[finalStart[k], finalStart[k + 1]).
    std::vector<int> finalLengths;
    std::vector<std::size_t> finalStart(size + 1);
    // Must run once per position in rising order, because the end it records is the start of the
    // next position's range.
    const auto finalise = [&](int k) {
        const auto cells = cellsAt(k);
        for (int l = 1; l <= k + 1; ++l) {
            if (cells[l].set) finalLengths.push_back(l);
        }
        finalStart[static_cast<std::size_t>(k) + 1] = finalLengths.size();
    };
    const auto lengthsAt = [&](int k, auto visit) {
        const auto cells = cellsAt(k);
        for (std::size_t at = finalStart[static_cast<std::size_t>(k)]; at < finalStart[static_cast<std::size_t>(k) + 1]; ++at) {
            visit(finalLengths[at], cells[finalLengths[at]]);
        }
    };
    // Tries the match as number l of a chain ending at j; for l > 1 the row at i - 1 must already
    // hold a set cell l - 1. Two matches of 50 and 11 guesses give 2 * 550 + 10000 = 11100.
    const auto update = [&](Match* m, int i, int j, double guesses, int l) {
        double pi = guesses;
        if (l > 1) pi *= cellsAt(i - 1)[l - 1].pi;
        double g = factorials[static_cast<std::size_t>(l)] * pi;
        g += growth[static_cast<std::size_t>(l - 1)];
        const auto cells = cellsAt(j);
        // A chain that is no longer than this one and costs no more makes it useless, so it is
        // dropped. Equality also drops it, which lets the earlier candidate win a tie.
        for (int competingL = 1; competingL <= l; ++competingL) {
            const Slot& competing = cells[competingL];
            if (competing.set && competing.g <= g) return;
        }
        cells[l] = Slot{true, m, i, pi, g};
    };
    const auto bruteforceUpdate = [&](int k) {
        update(nullptr, 0, k, bruteforceByLength[static_cast<std::size_t>(k) + 1], 1);
        for (int i = 1; i <= k; ++i) {
            const double guesses = bruteforceByLength[static_cast<std::size_t>(k - i) + 1];
            lengthsAt(i - 1, [&](int l, const Slot& last) {
                // A bruteforce stretch never follows another, as the two together are already
                // tried as one longer stretch.
                if (last.m) update(nullptr, i, k, guesses, l + 1);
            });
        }
    };

    // Real matches go before bruteforce, so they win ties, and finalise comes last because later
    // positions read this row through lengthsAt. A match starting at 0 opens a chain; others
    // extend each chain that ends right before them.
    for (int k = 0; k < n; ++k) {
        for (std::size_t at = byJStart[static_cast<std::size_t>(k)]; at < byJStart[static_cast<std::size_t>(k) + 1]; ++at) {
            Match* m = byJ[at];
            const double guesses = estimateGuesses(*m, password, context);
            if (m->i > 0) {
                lengthsAt(m->i - 1, [&](int l, const Slot&) { update(m, m->i, k, guesses, l + 1); });
            } else {
                update(m, 0, k, guesses, 1);
            }
        }
        bruteforceUpdate(k);
        finalise(k);
    }

    Sequence result;
    if (n == 0) {
        result.guesses = 1;
        result.guessesLog10 = log10Of(1);
        return result;
    }
    int k = n - 1;
    int l = 0;
    double best = std::numeric_limits<double>::infinity();
    // Lengths arrive in rising order and the comparison is strict, so the shortest chain wins a
    // tie. Length 1 is always set, since bruteforceUpdate tries the whole prefix as one stretch.
    lengthsAt(k, [&](int candidateL, const Slot& candidate) {
        if (candidate.g < best) {
            l = candidateL;
            best = candidate.g;
        }
    });
    std::vector<Match> sequence;
    // Each step moves to the row just before the match and one length less, the same cell update
    // took pi from; k reaches -1 as l reaches 0.
    while (k >= 0) {
        const Slot& slot = cellsAt(k)[l];
        Match match;
        if (slot.m) {
            match = *slot.m;
        } else {
            match.pattern = Pattern::bruteforce;
            match.i = slot.i;
            match.j = k;
            match.token = std::u16string(password.substr(slot.i, k - slot.i + 1));
            match.guesses = bruteforceByLength[static_cast<std::size_t>(k - slot.i) + 1];
        }
        match.guessesLog10 = log10Of(*match.guesses);
        k = match.i - 1;
        --l;
        sequence.push_back(std::move(match));
    }
    std::reverse(sequence.begin(), sequence.end());
    // The walk used up l, but the number of matches collected equals the length it started from.
    result.guesses = cellsAt(n - 1)[static_cast<std::ptrdiff_t>(sequence.size())].g;
    result.guessesLog10 = log10Of(result.guesses);
    result.sequence = std::move(sequence);
    return result;
}

}  // namespace tessaly::zxcvbn::detail
