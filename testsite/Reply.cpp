#include "Reply.h"

namespace testsite {

Reply Reply::json(std::string body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

Reply Reply::html(std::string body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = "text/html;charset=UTF-8";
    return reply;
}

Reply Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    reply.contentType.clear();
    return reply;
}

Reply &Reply::withHeader(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Reply &Reply::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

}  // namespace testsite
