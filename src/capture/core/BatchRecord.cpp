/*
 * Keeps a text file in the batch's folder with one line for each written picture: file name, tab,
 * address. ReadEarlierBatches loads it into a map from address to file name, which WrittenFile
 * then looks up; Add only appends to the file, so its entries are not found until the record is
 * read again.
 */
#include "BatchRecord.h"

#include <filesystem>
#include <stdexcept>

namespace orbisk::capture {

namespace {

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

}  // namespace

BatchRecord::BatchRecord(const std::string& folder)
    : folder_(folder), record_(folder + kFileName, std::ios::app) {
    if (!record_) {
        throw std::runtime_error("cannot write the batch's record " + folder_ + kFileName);
    }
}

void BatchRecord::ReadEarlierBatches() {
    std::ifstream in(folder_ + kFileName);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        std::string fileName = line.substr(0, tab);
        if (IsPlainFileName(fileName)) {
            // The first tab splits the line, so an address may hold tabs itself. For a repeated
            // address the later line wins.
            earlier_[line.substr(tab + 1)] = std::move(fileName);
        }
    }
}

std::optional<std::string> BatchRecord::WrittenFile(const std::string& address) const {
    const auto found = earlier_.find(address);
    if (found == earlier_.end()) {
        return std::nullopt;
    }
    std::error_code error;
    // Passing an error code makes a failed lookup count as no file instead of throwing.
    if (!std::filesystem::is_regular_file(folder_ + found->second, error)) {
        return std::nullopt;
    }
    return found->second;
}

void BatchRecord::Add(const std::string& fileName, const std::string& address) {
    // Such an address, given on the command line, could not be read back as one line.
    if (address.find_first_of("\r\n") != std::string::npos) {
        return;
    }
    record_ << fileName << '\t' << address << '\n' << std::flush;
}

}  // namespace orbisk::capture
