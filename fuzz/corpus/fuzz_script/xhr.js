var x = new XMLHttpRequest();
x.open('POST', 'http://127.0.0.1:9/a b?c=%41', true, 'u', 'p');
x.setRequestHeader('Content-Type', 'text/plain');
x.onreadystatechange = function () { print(this.status, this.readyState); };
x.send('body');
print(x.getAllResponseHeaders(), x.getResponseHeader('content-type'), x.responseText);
x.open('get', 'https://h/'); x.send(); print(x.status);
