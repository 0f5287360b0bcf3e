#pragma once

namespace testsite {

class FakeSite;

// The help centre's search, for a signed-in session only (401 otherwise):
//   - knowledge-base articles, on a server site ".../articles/shared/search?resultsPerPage=
//     &pageNumber=&query=" answering {"total", "results"}, on a cloud site
//     "/rest/servicedeskapi/knowledgebase/article?limit=&start=&query=" answering
//     {"isLastPage", "values"};
//   - request types, "/rest/servicedesk/search/1/search/request-type?resultLimit=&query="
//     answering {"requestTypes"}.
// Entries come from "search/articles" and "search/requestTypes" of the data folder; an entry
// matches when every word of the query occurs in it (any case), and the matched words are
// enclosed in the site's highlight markers as a real site does.
class SearchRoutes {
public:
    static void install(FakeSite &site);
};

}  // namespace testsite
