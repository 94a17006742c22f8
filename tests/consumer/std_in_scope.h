// Put before a program of a user's (with -include): the standard library's names in scope, as in
// code that says using namespace std, so that any name of ours left outside namespace orrelin
// would collide with std::lerp and the like.
#include <algorithm>
#include <cmath>
#include <numeric>
using namespace std;
