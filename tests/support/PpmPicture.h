#pragma once

// A binary PPM picture (P6, maxval 255), as pdfimages writes the RGB
// pictures of a PDF.

#include <cctype>
#include <string>
#include <vector>

namespace qvvtest {

struct Picture {
    int nWidth = 0;
    int nHeight = 0;
    std::string rgb; // 3 bytes a pixel
};

// An empty picture when the data is no P6 of maxval 255.
inline Picture ReadPpm(const std::string& strData)
{
    Picture picture;
    std::size_t nAt = 0;
    std::vector<long> arrFields;
    while (arrFields.size() < 4 && nAt < strData.size()) {
        while (nAt < strData.size() && std::isspace(static_cast<unsigned char>(strData[nAt])))
            ++nAt;
        const std::size_t nEnd = strData.find_first_of(" \t\r\n", nAt);
        const std::string strField = strData.substr(nAt, nEnd - nAt);
        arrFields.push_back(arrFields.empty() ? (strField == "P6" ? 6 : -1) : std::stol(strField));
        nAt = nEnd;
    }
    if (arrFields.size() < 4 || arrFields[0] != 6 || arrFields[3] != 255)
        return picture;
    picture.nWidth = static_cast<int>(arrFields[1]);
    picture.nHeight = static_cast<int>(arrFields[2]);
    picture.rgb = strData.substr(nAt + 1);
    return picture;
}

} // namespace qvvtest
