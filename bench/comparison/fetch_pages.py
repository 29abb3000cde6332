#!/usr/bin/env python3
"""Saves consecutive search pages from the simulator as files, for the response-to-table
comparison: every program then reads exactly the same bytes.

    fetch_pages.py URL OUTDIR PAGES
"""
import json
import os
import sys
import urllib.parse
import urllib.request


def main():
    url, outdir, pages = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(outdir, exist_ok=True)
    req = urllib.request.Request(url + "/oauth2/token?grant_type=client_credentials",
                                 method="POST", data=b"")
    req.add_header("Authorization", "Basic ZGVtby1rZXk6ZGVtby1zZWNyZXQ=")  # demo-key:demo-secret
    token = json.load(urllib.request.urlopen(req))["access_token"]
    max_id = ""
    for n in range(1, pages + 1):
        query = {"q": "skein AND twitter", "count": "100", "result_type": "recent",
                 "tweet_mode": "extended"}
        if max_id:
            query["max_id"] = max_id
        req = urllib.request.Request(url + "/1.1/search/tweets.json?" +
                                     urllib.parse.urlencode(query))
        req.add_header("Authorization", "Bearer " + token)
        body = urllib.request.urlopen(req).read()
        statuses = json.loads(body)["statuses"]
        if not statuses:
            sys.exit(f"the simulator ran out of tweets after {n - 1} pages")
        with open(os.path.join(outdir, f"page{n:04d}.json"), "wb") as f:
            f.write(body)
        max_id = str(int(statuses[-1]["id_str"]) - 1)


if __name__ == "__main__":
    main()
