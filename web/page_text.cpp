// File: web/page_text.cpp
//
// FetchPageText() and HtmlToText().

#include "web/page_text.h"

#include "platform/automation/automation.h"
#include "web/http_request.h"

Text FetchPageText(const Text& url) {
  // Every optional argument absent: what the request would hand back besides the body is
  // dropped inside HttpRequest().
  const ByteBuffer body = HttpRequest(url);
  return BytesToText(body);
}

Text HtmlToText(const Text& html) {
  Text working = html;
  automation::ObjectRef document;
  automation::ObjectRef body;

  // No step's result is tested: after a failure the later steps fail in turn and give empty.
  automation::CreateObject(&document, "{25336920-03F9-11CF-8FD0-00AA00686F13}");
  automation::CallMethod(document, "write", {"<HTML><BODY><div></div></BODY></HTML>"});
  body = automation::CallObject(document, "body");
  automation::WriteProperty(body, "innerHTML", working);
  automation::Release(&body);
  automation::CallMethod(document, "close");
  body = automation::CallObject(document, "body");
  working = automation::ReadTextProperty(body, "outerText");
  automation::Release(&body);

  Text result = working;
  working.clear();
  automation::Release(&document);
  return result;
}
