// A small test harness for the cross-built runner tests: named tests, table rows, checks that print the
// failing expression, and the closing line "N passed, N failed".
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

class Suite {
public:
    using Test = void (*)(Suite&);

    // Runs one test. A test without rows is one result; a table test gives one result per row.
    void run(const char* name, Test test) {
        testName = name;
        rowName.clear();
        rowFailed = false;
        rows = 0;
        test(*this);
        report();
    }

    // Starts the next row of a table.
    void row(const std::string& name) {
        if (rows > 0 || rowFailed) {
            report();
        }
        rowName = name;
        rowFailed = false;
        ++rows;
    }

    bool check(bool ok, const char* expression, const char* file, int line, const std::string& detail = {}) {
        if (!ok) {
            rowFailed = true;
            std::printf("  check failed in %s: %s (%s:%d)%s%s\n", label().c_str(), expression, file, line,
                        detail.empty() ? "" : ": ", detail.c_str());
            std::fflush(stdout);
        }
        return ok;
    }

    template <typename A, typename B>
    bool checkEqual(const A& actual, const B& expected, const char* expression, const char* file, int line) {
        if (actual == expected) {
            return true;
        }
        std::ostringstream detail;
        detail << "got " << actual << ", want " << expected;
        return check(false, expression, file, line, detail.str());
    }

    int finish() const {
        std::printf("%d passed, %d failed\n", passed, failed);
        std::fflush(stdout);
        return failed == 0 && passed > 0 ? 0 : 1;
    }

private:
    std::string label() const { return rowName.empty() ? testName : testName + "(" + rowName + ")"; }

    void report() {
        (rowFailed ? failed : passed) += 1;
        std::printf("%s %s\n", rowFailed ? "FAIL" : "PASS", label().c_str());
        std::fflush(stdout);
    }

    std::string testName;
    std::string rowName;
    bool rowFailed = false;
    int rows = 0;
    int passed = 0;
    int failed = 0;
};

#define CHECK(suite, expression) (suite).check((expression), #expression, __FILE__, __LINE__)
#define CHECK_EQ(suite, actual, expected) (suite).checkEqual((actual), (expected), #actual, __FILE__, __LINE__)
