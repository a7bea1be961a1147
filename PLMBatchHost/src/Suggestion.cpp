/*
 * Picks the known name with the smallest edit distance to the written one, filling a full distance
 * table for each name.
 */
#include "Suggestion.h"

#include <algorithm>
#include <cctype>

namespace plmbatch {
namespace {

char Folded(char iC) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(iC)));
}

// Optimal string alignment distance, letter case aside.
std::size_t Distance(const std::string& iA, const std::string& iB) {
  const std::size_t n = iA.size(), m = iB.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = Folded(iA[i - 1]) == Folded(iB[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap of neighbours costs 1 from the cell two back on both sides: "ab" against "ba" gives
      // 1, where substitutions alone give 2.
      if (i > 1 && j > 1 && Folded(iA[i - 1]) == Folded(iB[j - 2]) && Folded(iA[i - 2]) == Folded(iB[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[n][m];
}

}  // namespace

std::string ClosestName(const std::string& iWritten, const std::vector<std::string>& iKnown) {
  std::string best;
  // One above the largest distance accepted, since the test below is strict: 12 letters give 4 + 1
  // = 5, so 4 passes. On a tie the earlier name stays.
  std::size_t bestDistance = std::max<std::size_t>(1, iWritten.size() / 3) + 1;
  for (const std::string& name : iKnown) {
    const std::size_t distance = Distance(iWritten, name);
    if (distance < bestDistance) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace plmbatch
