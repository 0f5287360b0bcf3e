#pragma once

namespace testsite {

class FakeSite;

// The searches behind the user and asset-object pickers, for a signed-in session only (401
// with a JSON body otherwise), over the users of "picker/users" and the asset objects of
// "picker/objects" in the data folder. An entry matches a query when every word of it (split
// at spaces) occurs in the entry's name, any case; an empty query matches everything.
//   - user search: GET "/servicedesk/customershim/rest/servicedesk/1/user-search" (server up to
//     3.5.3), "/rest/servicedesk/1/customer/user-search" (later servers) and
//     "/rest/servicedesk/1/customer/portal/<portal>/user-search" (cloud), with "query" and
//     "fieldName" (400 without a field), answering an array of {"id", "name", "displayName",
//     "emailAddress", "avatar"};
//   - asset-object autocomplete: POST "/rest/servicedesk/cmdb/1/customer/portal/<portal>/
//     request/<type>/field/<field>/autocomplete" with {"fieldValueMap": object or null,
//     "query": text} (400 otherwise), answering {"results": [{"id" (text), "label",
//     "avatar": {"url48"}, "attributes"}]};
//   - Insight default value: GET "/rest/insight_servicedesk/1.0/servicedesk/<field>/<type>/
//     defaultValue", the objects that are the field's default (an empty array for others);
//   - Insight service-desk search: POST "/rest/insight_servicedesk/1.0/<resource path>/<type>/
//     objects" with {"currentProject", "customFieldId"} texts (400 otherwise) and the optional
//     "query" and "parentKeys", answering {"objects": [...]};
//   - Insight object search: GET "/rest/insight/1.0/servicedesk/<type>/objects?query=&
//     customFieldId=" and ".../referencedobjects?query=&parentKeys=&customFieldId=" (400
//     without a field), answering an array.
// An Insight object is {"id" (number), "objectKey", "name", "avatar": {"url48"}}; parent keys
// ("," between keys) keep the objects that one of them references. Avatars point at the
// site's avatar routes.
class PickerRoutes {
public:
    static void install(FakeSite &site);
};

}  // namespace testsite
